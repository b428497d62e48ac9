/*
 * Turns one User record into the different forms that snmpd, the net-snmp command line tools,
 * agentmon's own settings and a Python script each need, so that both ends of an SNMPv3 exchange
 * agree on name, level, protocols and passphrases. Users come from EveryCombination or are filled
 * in by the caller. AgentLines configures the receiving agent, while Security and ToolOptions
 * describe the same user to the clients. Send and PysnmpSend build a command line on top of that
 * and run the caller's callback while the child process works. PysnmpAgent owns a child process
 * that lives from Start to Stop.
 */
#include "tests/e2e/V3Peers.h"

#include "tests/support/Files.h"
#include "tests/support/Loopback.h"
#include "tests/support/SnmpPeers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace v3kit {

namespace {

// What createUser and net-snmp's -a and -x call each protocol.
const char* ToolName(SnmpAuthProtocol auth) {
    return SnmpAuthProtocolName(auth);
}

const char* ToolName(SnmpPrivProtocol priv) {
    return SnmpPrivProtocolName(priv);
}

User Make(const std::string& name, SnmpSecurityLevel level, SnmpAuthProtocol auth,
          SnmpPrivProtocol priv) {
    User user;
    user.name = name;
    user.level = level;
    user.auth = auth;
    user.priv = priv;
    // A phrase is filled in only where the level uses it and otherwise stays empty. The fixed
    // suffix keeps even a short name above the eight characters that SNMPv3 passphrases need:
    // "plain" would give "plain auth phrase". The two phrases differ, so swapping them cannot go
    // unnoticed.
    if (level != SnmpSecurityLevel::NoAuthNoPriv) {
        user.authPhrase = name + " auth phrase";
    }
    if (level == SnmpSecurityLevel::AuthPriv) {
        user.privPhrase = name + " priv phrase";
    }
    return user;
}

const std::string kPython = "/usr/bin/python3";
const std::string kScript = std::string(AGENTMON_SOURCE_DIR) + "/tests/e2e/pysnmp_v3_peer.py";

// The script's arguments after its mode and port: the passphrase file and
// the user, written into `dir`.
std::vector<std::string> PysnmpUser(const User& user, const TempDir& dir) {
    // Always two lines, authentication first. The second is blank for a user without privacy, so
    // the position of a line tells which phrase it is.
    const std::string phrases =
        dir.Write("phrases", user.authPhrase + "\n" + user.privPhrase + "\n");
    ::chmod(phrases.c_str(), 0600);
    // A "-" holds the place of a protocol that is None, so there are always five arguments and
    // whatever the caller appends starts at a fixed position.
    return {phrases, user.name, SnmpSecurityLevelName(user.level),
            user.auth == SnmpAuthProtocol::None ? "-" : ToolName(user.auth),
            user.priv == SnmpPrivProtocol::None ? "-" : ToolName(user.priv)};
}

} // namespace

std::vector<User> EveryCombination() {
    using A = SnmpAuthProtocol;
    using P = SnmpPrivProtocol;
    using L = SnmpSecurityLevel;
    // Gives 1 + 6 + 4 = 11 users. Their names are all different, so one agent can hold the whole
    // list.
    std::vector<User> users = {Make("plain", L::NoAuthNoPriv, A::None, P::None)};
    const std::pair<const char*, A> auths[] = {{"md5", A::MD5},       {"sha", A::SHA},
                                               {"sha224", A::SHA224}, {"sha256", A::SHA256},
                                               {"sha384", A::SHA384}, {"sha512", A::SHA512}};
    for (const auto& [name, auth] : auths) {
        users.push_back(Make(std::string("auth-") + name, L::AuthNoPriv, auth, P::None));
    }
    const std::pair<const char*, P> privs[] = {
        {"des", P::DES}, {"aes", P::AES}, {"aes192", P::AES192}, {"aes256", P::AES256}};
    // Authentication stays at SHA256 here, so these four users differ only in name, phrases and
    // privacy protocol.
    for (const auto& [name, priv] : privs) {
        users.push_back(Make(std::string("priv-") + name, L::AuthPriv, A::SHA256, priv));
    }
    return users;
}

std::string AgentLines(const User& user) {
    std::string line = "createUser " + user.name;
    if (user.level != SnmpSecurityLevel::NoAuthNoPriv) {
        // The quotes are needed because the phrases contain blanks, which would otherwise split
        // them into several words of the configuration line.
        line += std::string(" ") + ToolName(user.auth) + " \"" + user.authPhrase + "\"";
    }
    if (user.level == SnmpSecurityLevel::AuthPriv) {
        line += std::string(" ") + ToolName(user.priv) + " \"" + user.privPhrase + "\"";
    }
    const char* level = user.level == SnmpSecurityLevel::NoAuthNoPriv ? "noauth"
                        : user.level == SnmpSecurityLevel::AuthNoPriv ? "auth"
                                                                      : "priv";
    // For "plain" the result is "createUser plain" and "rouser plain noauth", each on its own
    // line. The closing newline lets the overload for several users simply join the results.
    return line + "\nrouser " + user.name + " " + level + "\n";
}

std::string AgentLines(const std::vector<User>& users) {
    std::string lines;
    for (const User& user : users) {
        lines += AgentLines(user);
    }
    return lines;
}

SnmpSecurity Security(const User& user) {
    SnmpSecurity security;
    security.version = SnmpVersionSetting::V3;
    security.user = user.name;
    security.level = user.level;
    security.auth = user.auth;
    security.priv = user.priv;
    security.authPassphrase = SnmpSecret(user.authPhrase);
    security.privPassphrase = SnmpSecret(user.privPhrase);
    return security;
}

std::vector<std::string> ToolOptions(const User& user) {
    std::vector<std::string> options = {"-v",      "3",  "-u",
                                        user.name, "-l", SnmpSecurityLevelName(user.level)};
    if (user.level != SnmpSecurityLevel::NoAuthNoPriv) {
        // Each phrase is an element of its own, so its blanks need no quoting here, unlike in
        // AgentLines.
        options.insert(options.end(), {"-a", ToolName(user.auth), "-A", user.authPhrase});
    }
    if (user.level == SnmpSecurityLevel::AuthPriv) {
        options.insert(options.end(), {"-x", ToolName(user.priv), "-X", user.privPhrase});
    }
    return options;
}

std::string AgentEngineId(std::uint16_t agentPort, const std::string& community) {
    std::string value; // "Hex-STRING: 80 00 1F 88 ..."
    if (!kit::SnmpGet(agentPort, community, "1.3.6.1.6.3.10.2.1.1.0", &value)) {
        return {};
    }
    // The type prefix has to be skipped because "Hex-STRING" itself contains a hex digit, the "e".
    // From "Hex-STRING: 80 00 1F 88" the loop makes "0x80001F88".
    const std::size_t colon = value.find(':');
    std::string id = "0x";
    for (std::size_t i = colon == std::string::npos ? 0 : colon + 1; i < value.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(value[i])) != 0) {
            id += value[i];
        }
    }
    // A bare "0x" means no digit was found. It becomes empty, the same result as a failed request,
    // and Send then leaves out -e.
    return id.size() > 2 ? id : std::string();
}

bool Send(Notification kind, std::uint16_t port, const User& user, int specific,
          const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile,
          const std::string& engineId) {
    std::vector<std::string> argv = {kind == Notification::Trap ? "snmptrap" : "snmpinform"};
    const std::vector<std::string> options = ToolOptions(user);
    argv.insert(argv.end(), options.begin(), options.end());
    if (!engineId.empty()) {
        argv.insert(argv.end(), {"-e", engineId});
    }
    if (kind == Notification::Inform) {
        // Two seconds for an answer and one retry, so an unanswered inform gives up after about
        // four seconds.
        argv.insert(argv.end(), {"-t", "2", "-r", "1"});
    }
    // The order is fixed by the tool: destination, uptime, trap OID, then the bindings. The empty
    // uptime makes the tool fill in its own, and specific 1 gives the trap OID kEnterprise.0.1.
    argv.insert(argv.end(), {"127.0.0.1:" + std::to_string(port), "",
                             std::string(kit::kEnterprise) + ".0." + std::to_string(specific)});
    for (const std::string& oid : eventOids) {
        argv.insert(argv.end(), {oid, "o", oid});
    }
    return kit::RunSnmpToolWhile(argv, meanwhile) == 0;
}

bool PysnmpInstalled() {
    // The cheap file check comes first, so no process is launched where the interpreter is absent.
    return ::access(kPython.c_str(), X_OK) == 0 &&
           kit::RunProgram({kPython, "-c", "import pysnmp.hlapi"}).status == 0;
}

bool PysnmpAgent::Start() {
    // Ends an earlier run, so Start can be called again. Each call takes a new port, so Port()
    // must be read after it.
    Stop();
    m_port = kit::FreeUdpPort();
    std::vector<std::string> argv = {kPython, kScript, "agent", std::to_string(m_port)};
    const std::vector<std::string> rest = PysnmpUser(m_user, m_dir);
    argv.insert(argv.end(), rest.begin(), rest.end());
    const std::string log = m_dir.Path() + "/agent.log";
    m_process = std::make_unique<kit::Process>(argv, kit::Launch{{}, log, log});
    // The script counts as up once "ready" appears in its log, since a running process alone does
    // not show that it is listening yet.
    if (kit::WaitUntilReady(
            *m_process, [&log] { return kit::ReadFile(log).find("ready") != std::string::npos; },
            std::chrono::seconds(10), std::chrono::milliseconds(20))) {
        return true;
    }
    Stop();
    return false;
}

void PysnmpAgent::Stop() {
    if (m_process) {
        m_process->Stop();
        // Dropping the pointer makes a second Stop do nothing, which the destructor relies on
        // after an explicit one.
        m_process.reset();
    }
}

std::string PysnmpAgent::Log() const {
    return kit::ReadFile(m_dir.Path() + "/agent.log");
}

bool PysnmpSend(Notification kind, std::uint16_t port, const User& user, int specific,
                const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile) {
    // Declared before the process, so it is destroyed after it and the phrase file outlasts the
    // script that reads it.
    TempDir dir;
    std::vector<std::string> argv = {
        kPython, kScript, kind == Notification::Trap ? "trap" : "inform", std::to_string(port)};
    const std::vector<std::string> rest = PysnmpUser(user, dir);
    argv.insert(argv.end(), rest.begin(), rest.end());
    argv.push_back(std::to_string(specific));
    argv.insert(argv.end(), eventOids.begin(), eventOids.end());
    kit::Process sender(argv);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sender.Running() && std::chrono::steady_clock::now() < end) {
        // Waits in slices of 5 ms. A negative status means no exit yet, and meanwhile() then gets
        // its turn, without which an inform would not be answered.
        const int status = sender.Wait(std::chrono::milliseconds(5));
        if (status >= 0) {
            return status == 0;
        }
        meanwhile();
    }
    return false;
}

} // namespace v3kit
