// The desktop keyring (Secret Service or KWallet, through QtKeychain), where
// the operator may ask the SNMPv3 passphrases to be kept between runs. It is
// the only place they are ever written: there is no fallback to a plain file.
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"

#include <functional>
#include <memory>
#include <string>

namespace desk {

struct KeyringPhrases {
    SnmpSecret auth;
    SnmpSecret priv;
};

class Keyring {
public:
    virtual ~Keyring() = default;
    // Each calls `done` once, later, on the caller's thread: `error` empty
    // when it went well, else why not (no passphrase in it).
    virtual void Store(const std::string& user, const KeyringPhrases& phrases,
                       std::function<void(const std::string& error)> done) = 0;
    virtual void
    Fetch(const std::string& user,
          std::function<void(KeyringPhrases phrases, const std::string& error)> done) = 0;
};

// The keyring of the desktop session, under the service name "agentmon".
std::unique_ptr<Keyring> MakeDesktopKeyring();

} // namespace desk
