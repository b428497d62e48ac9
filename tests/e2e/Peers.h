// Real net-snmp peers for end-to-end tests: an snmpd of our own on a free
// loopback port with its own config in a temporary folder, and snmptrap.
// Everything here talks to 127.0.0.1 only, and every process it starts is
// stopped again.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// A UDP port on 127.0.0.1 that was free a moment ago (the kernel's choice).
std::uint16_t FreeUdpPort();

// A folder that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Runs a program to its end (at most `limit`), with the SNMP tools kept away
// from the user's and the system's settings. Returns its exit status, -1 when
// it could not run or had to be killed. Its standard output goes to `out`.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr,
        std::chrono::milliseconds limit = std::chrono::seconds(10));

// snmpget of one OID; the value as printed by the tool ("STRING: \"x\"").
bool SnmpGet(std::uint16_t port, const std::string& community, const std::string& oid,
             std::string* value = nullptr);

// The agent of examples/snmpd.conf.in: community "harbor" from 127.0.0.1.
class Snmpd {
public:
    Snmpd();
    ~Snmpd();
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // Starts the agent (on the same port as before after a Stop) and waits
    // until it answers; false when it did not come up.
    bool Start();
    void Stop();
    // Ends the agent at once (SIGKILL), as a crash would.
    void Kill();
    bool Running() const { return m_pid > 0; }
    std::uint16_t Port() const { return m_port; }
    std::string Log() const;

private:
    bool SpawnAndWait();

    TempDir m_dir;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

// net-snmp's trap daemon on a free loopback port, taking the traps and
// informs of one community and logging each as one line "trap" to a file.
class Snmptrapd {
public:
    Snmptrapd();
    ~Snmptrapd();
    Snmptrapd(const Snmptrapd&) = delete;
    Snmptrapd& operator=(const Snmptrapd&) = delete;

    static bool Installed();
    // False when it did not come up within ten seconds.
    bool Start(const std::string& community = "harbor");
    void Stop();
    std::uint16_t Port() const { return m_port; }
    // The traps logged so far.
    std::size_t Logged() const;

private:
    TempDir m_dir;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

enum class TrapVersion { V1, V2c };

// The set-event (1) or clear-event (2) notification of the agent's enterprise,
// naming each event OID by an OID-valued binding, sent by snmptrap to
// 127.0.0.1:port. True when snmptrap sent it.
bool SendTrap(TrapVersion version, std::uint16_t port, const std::string& community, int specific,
              const std::vector<std::string>& eventOids);

// The same notification as an InformRequest, sent by snmpinform (SNMPv2c),
// which waits for the Response: true when it came.
bool SendInform(std::uint16_t port, const std::string& community, int specific,
                const std::vector<std::string>& eventOids);

constexpr const char* kEnterprise = "1.3.6.1.4.1.476.1.42.3.3";
constexpr const char* kCommunity = "harbor";

} // namespace e2e
