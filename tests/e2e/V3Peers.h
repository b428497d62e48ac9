// SNMPv3 users as net-snmp's agent and tools know them: the createUser lines
// of an snmpd of the kit, the same user's options for snmpget, snmptrap and
// snmpinform, and the settings that put agentmon's layer on that user.
#pragma once

#include "platform/winsnmp/SnmpSecurity.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace v3kit {

struct User {
    std::string name;
    SnmpSecurityLevel level = SnmpSecurityLevel::NoAuthNoPriv;
    SnmpAuthProtocol auth = SnmpAuthProtocol::None;
    SnmpPrivProtocol priv = SnmpPrivProtocol::None;
    std::string authPhrase;
    std::string privPhrase;
};

// One user at each level and with each protocol: noAuthNoPriv, authNoPriv
// with every authentication protocol, authPriv with every privacy protocol.
std::vector<User> EveryCombination();

// The snmpd.conf lines that make `user` (createUser) and let it read
// everything at its level (rouser).
std::string AgentLines(const User& user);
std::string AgentLines(const std::vector<User>& users);

// The layer's settings for `user`.
SnmpSecurity Security(const User& user);

// net-snmp's options for `user`: -v 3 -u -l -a -A -x -X.
std::vector<std::string> ToolOptions(const User& user);

// snmpEngineID of the agent on `port`, as net-snmp's -e takes it ("0x8000...").
std::string AgentEngineId(std::uint16_t agentPort, const std::string& community);

enum class Notification { Trap, Inform };

// The set-event (1) or clear-event (2) notification naming each event by an
// OID binding, sent by snmptrap -v3 (with `engineId`, empty for the tool's
// own) or snmpinform -v3 to 127.0.0.1:port. For a trap: true when it was
// sent; for an inform: true when agentmon's Response came. `meanwhile` runs
// while the tool does (the dialog's loop, which has to take an inform before
// it is answered).
bool Send(Notification kind, std::uint16_t port, const User& user, int specific,
          const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile,
          const std::string& engineId = {});

// pysnmp (python3-pysnmp4) as a second engine: an agent of one user on a
// free loopback port (answering sysDescr.0 with "PySNMP engine ..."), and a
// sender of SNMPv3 traps and informs. The passphrases go to it in a file
// that only this user can read, never on its command line.
bool PysnmpInstalled();

class PysnmpAgent {
public:
    explicit PysnmpAgent(const User& user) : m_user(user) {}
    ~PysnmpAgent() { Stop(); }
    PysnmpAgent(const PysnmpAgent&) = delete;
    PysnmpAgent& operator=(const PysnmpAgent&) = delete;

    // False when it did not come up within ten seconds.
    bool Start();
    void Stop();
    std::uint16_t Port() const { return m_port; }
    std::string Log() const;

private:
    User m_user;
    TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<kit::Process> m_process;
};

bool PysnmpSend(Notification kind, std::uint16_t port, const User& user, int specific,
                const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile);

} // namespace v3kit
