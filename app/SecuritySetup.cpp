/*
 * Settles each SNMPv3 setting by precedence: command line, then snmp.conf, then a fixed fallback.
 * The passphrases come from snmp.conf alone, and what that file got wrong is passed on as
 * problems.
 */
#include "app/SecuritySetup.h"

namespace {

template <typename T>
T First(const std::optional<T>& chosen, const std::optional<T>& configured, T fallback) {
    // An optional that holds an empty string still counts as set, so it hides the lower sources.
    return chosen ? *chosen : configured ? *configured : fallback;
}

} // namespace

SecuritySetup ChooseSecurity(const SnmpV3Choices& choices, const SnmpConfRead& conf) {
    SecuritySetup setup;
    SnmpSecurity& security = setup.security;
    security.version = choices.version.value_or(SnmpVersionSetting::V2c);
    if (security.version != SnmpVersionSetting::V3) {
        // Below SNMPv3 the version alone is set, and problems stays empty.
        return setup;
    }
    const SnmpConfDefaults& defaults = conf.defaults;
    security.user = First(choices.user, defaults.user, std::string());
    security.level = First(choices.level, defaults.level, SnmpSecurityLevel::NoAuthNoPriv);
    security.context = First(choices.context, defaults.context, std::string());
    if (security.level != SnmpSecurityLevel::NoAuthNoPriv) {
        security.auth = First(choices.auth, defaults.auth, SnmpAuthProtocol::MD5);
        // The specific passphrase beats the shared one; with neither, the field keeps its default
        // and nothing is reported here.
        if (const auto& phrase =
                defaults.authPassphrase ? defaults.authPassphrase : defaults.passphrase) {
            security.authPassphrase = *phrase;
        }
    }
    if (security.level == SnmpSecurityLevel::AuthPriv) {
        security.priv = First(choices.priv, defaults.priv, SnmpPrivProtocol::DES);
        if (const auto& phrase =
                defaults.privPassphrase ? defaults.privPassphrase : defaults.passphrase) {
            security.privPassphrase = *phrase;
        }
    }
    setup.problems = conf.refused;
    setup.problems.insert(setup.problems.end(), defaults.problems.begin(), defaults.problems.end());
    return setup;
}
