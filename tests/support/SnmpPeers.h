// Real net-snmp peers: an snmpd of the test's own on a free loopback port
// with its settings in a temporary folder, and the command-line tools
// (snmpget, snmptrap, snmpinform). They talk to 127.0.0.1 only, are kept
// away from the user's and the system's SNMP settings, and every process
// started here is stopped again.
#pragma once

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

constexpr const char* kEnterprise = "1.3.6.1.4.1.476.1.42.3.3";
constexpr const char* kCommunity = "harbor"; // examples/snmpd.conf.in

// Runs one of net-snmp's tools to its end, with a state and configuration
// folder of this test process and no MIB modules.
Ran RunSnmpTool(const std::vector<std::string>& argv,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs a tool as RunSnmpTool does, calling `meanwhile` until it has ended,
// for a sender that waits on the program under test: snmpinform waits for
// the Response, which comes only once the program has taken the inform, so
// the test's own loop (the dialog's timers, or the layer's calls) has to go
// on. The exit status, or -1 when it could not start or ran over `limit`.
int RunSnmpToolWhile(const std::vector<std::string>& argv, const std::function<void()>& meanwhile,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

// snmpget of one OID from 127.0.0.1:port; the value as the tool prints it
// ("STRING: \"x\"").
bool SnmpGet(std::uint16_t port, const std::string& community, const std::string& oid,
             std::string* value = nullptr);

enum class TrapVersion { V1, V2c };

// The set-event (1) or clear-event (2) notification of the agent's enterprise,
// naming each event OID by an OID-valued binding, sent by snmptrap to
// 127.0.0.1:port. True when snmptrap sent it.
bool SendTrap(TrapVersion version, std::uint16_t port, const std::string& community, int specific,
              const std::vector<std::string>& eventOids);

// The same notification as an InformRequest, sent by snmpinform (SNMPv2c),
// which waits for the Response: true when it came. `meanwhile` as in
// RunSnmpToolWhile.
bool SendInform(std::uint16_t port, const std::string& community, int specific,
                const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile);

// net-snmp's trap daemon on a free loopback port, taking the traps and
// informs of one community and logging each as one line "trap" to a file.
class Snmptrapd {
public:
    Snmptrapd() = default;
    ~Snmptrapd() { Stop(); }
    Snmptrapd(const Snmptrapd&) = delete;
    Snmptrapd& operator=(const Snmptrapd&) = delete;

    static bool Installed();
    // False when it did not come up within ten seconds.
    bool Start(const std::string& community = kCommunity);
    // Its fastest set-up, as a user would tune it for bursts: no name lookups
    // (-n), numeric OIDs and no MIB modules (-On -m ""), no AgentX (-X), no
    // authorisation check (every community is logged), a receive buffer of
    // 8 MiB (serverRecvBuf), one short format line per trap.
    bool StartFast();
    void Stop();
    std::uint16_t Port() const { return m_port; }
    // The traps logged so far.
    std::size_t Logged() const;
    // Its CPU time so far (user and system), in microseconds; 0 when not running.
    double CpuMicros() const;

private:
    // `snmpConf` empty: -C, so that no snmp.conf is read at all.
    bool StartWith(const std::string& config, const std::vector<std::string>& options,
                   const std::string& snmpConf);

    TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<Process> m_process;
};

// The agent of examples/snmpd.conf.in (community "harbor" from 127.0.0.1),
// with `extraConfig` lines added to its settings.
class Snmpd {
public:
    explicit Snmpd(std::string extraConfig = {});
    ~Snmpd();
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // Starts the agent (on the same port as before after a Stop) and waits
    // until it answers; false when it did not come up.
    bool Start();
    void Stop();
    // Ends the agent at once (SIGKILL), as a crash would.
    void Kill();
    bool Running() const { return m_process && m_process->Running(); }
    std::uint16_t Port() const { return m_port; }
    std::string Log() const;

private:
    bool SpawnAndWait();

    std::string m_extraConfig;
    TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<Process> m_process;
};

} // namespace kit
