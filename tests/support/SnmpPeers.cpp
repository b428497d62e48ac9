/*
 * Runs net-snmp's programs as child processes for the tests: the tools that end by themselves go
 * through RunSnmpTool and RunSnmpToolWhile, while Snmptrapd and Snmpd each hold one daemon. They
 * share the environment made by ToolEnvironment. Both daemons come up the same way: choose a free
 * UDP port, write a configuration into the object's own folder, spawn, then poll for a sign of
 * life, which is a line in the log for snmptrapd and an answered SnmpGet for snmpd. Stopping keeps
 * the port number and the folder, so logs can still be read and Snmpd can come back on its old
 * port.
 */
#include "tests/support/SnmpPeers.h"

#include "tests/support/Files.h"
#include "tests/support/Loopback.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kit {

namespace {

// Where the tools keep state and read settings: one folder per test process.
const std::vector<std::string>& ToolEnvironment() {
    // Built once, on the first call. The folder has to be declared before env, whose initialiser
    // reads its path, and it lasts until the process exits.
    static TempDir dir;
    static const std::vector<std::string> env = [] {
        std::filesystem::create_directories(dir.Path() + "/cert_indexes");
        return std::vector<std::string>{"SNMPCONFPATH=" + dir.Path(),
                                        "SNMP_PERSISTENT_DIR=" + dir.Path(), "MIBS="};
    }();
    return env;
}

} // namespace

Ran RunSnmpTool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return RunProgram(argv, {ToolEnvironment(), {}, {}}, limit);
}

int RunSnmpToolWhile(const std::vector<std::string>& argv, const std::function<void()>& meanwhile,
                     std::chrono::milliseconds limit) {
    Process tool(argv, {ToolEnvironment(), {}, {}});
    const auto end = std::chrono::steady_clock::now() + limit;
    // Each round waits at most about 5 ms for the tool and then gives `meanwhile` one turn. A
    // status from 0 up ends the loop at once, so `meanwhile` is not called again after the tool
    // has ended.
    while (tool.Running() && std::chrono::steady_clock::now() < end) {
        const int status = tool.Wait(std::chrono::milliseconds(5));
        if (status >= 0) {
            return status;
        }
        meanwhile();
    }
    return -1; // stopped by the destructor when it ran over
}

bool SnmpGet(std::uint16_t port, const std::string& community, const std::string& oid,
             std::string* value) {
    // One request without retries and a 0.3 second timeout: a port where nobody answers fails
    // quickly, which Snmpd::SpawnAndWait needs because it calls this over and over while the agent
    // starts.
    const Ran ran = RunSnmpTool({"snmpget", "-v", "2c", "-c", community, "-r", "0", "-t", "0.3",
                                 "-On", "127.0.0.1:" + std::to_string(port), oid});
    if (ran.status != 0) {
        return false;
    }
    if (value != nullptr) {
        // The tool prints "OID = TYPE: value" and a line end. Skipping the three characters of " =
        // " turns `.1.3.6.1.2.1.1.5.0 = STRING: "x"` into `STRING: "x"`; output without that
        // separator is handed over whole.
        const auto eq = ran.out.find(" = ");
        *value = eq == std::string::npos ? ran.out : ran.out.substr(eq + 3);
        while (!value->empty() && (value->back() == '\n' || value->back() == '\r')) {
            value->pop_back();
        }
    }
    return true;
}

bool SendTrap(TrapVersion version, std::uint16_t port, const std::string& community, int specific,
              const std::vector<std::string>& eventOids) {
    const std::string target = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> argv;
    if (version == TrapVersion::V1) {
        // SNMPv1 has separate fields for enterprise, agent address, generic and specific number.
        // Generic 6 means enterpriseSpecific, the case in which the specific number counts.
        argv = {"snmptrap", "-v",        "1",         "-c", community,
                target,     kEnterprise, "127.0.0.1", "6",  std::to_string(specific),
                ""};
    } else {
        // SNMPv2c names the notification by a single OID: the enterprise, a 0 and the specific
        // number, so specific 1 gives 1.3.6.1.4.1.476.1.42.3.3.0.1.
        argv = {
            "snmptrap", "-v",   "2c", "-c",
            community,  target, "",   std::string(kEnterprise) + ".0." + std::to_string(specific)};
    }
    for (const std::string& oid : eventOids) {
        // A binding takes three arguments: its name, the type letter (o for an OID) and the value.
        // The event's OID serves as both name and value.
        argv.insert(argv.end(), {oid, "o", oid});
    }
    return RunSnmpTool(argv).status == 0;
}

bool SendInform(std::uint16_t port, const std::string& community, int specific,
                const std::vector<std::string>& eventOids, const std::function<void()>& meanwhile) {
    // A single request that waits two seconds for its Response and is not repeated, so the program
    // under test gets each inform once. `meanwhile` must let that program answer within this time.
    std::vector<std::string> argv = {
        "snmpinform", "-v",
        "2c",         "-c",
        community,    "-t",
        "2",          "-r",
        "0",          "127.0.0.1:" + std::to_string(port),
        "",           std::string(kEnterprise) + ".0." + std::to_string(specific)};
    for (const std::string& oid : eventOids) {
        argv.insert(argv.end(), {oid, "o", oid});
    }
    return RunSnmpToolWhile(argv, meanwhile) == 0;
}

namespace {

constexpr const char* kSnmptrapd = "/usr/sbin/snmptrapd";

// Counts a match only at the start of the text or after a line end: "trap\nxtrap\ntrap\n" holds
// two lines "trap\n". As `line` brings its own line end, a line still being written is not
// counted.
std::size_t CountLines(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            ++count;
        }
    }
    return count;
}

} // namespace

bool Snmptrapd::Installed() {
    return access(kSnmptrapd, X_OK) == 0;
}

bool Snmptrapd::Start(const std::string& community) {
    // The doubled backslash puts the two characters \n into the file, which snmptrapd itself turns
    // into a line end. format1 is for SNMPv1 traps and format2 for SNMPv2c ones; both must write
    // just "trap", the line Logged counts.
    return StartWith("authCommunity log " + community + "\nformat1 trap\\n\nformat2 trap\\n\n", {},
                     {});
}

bool Snmptrapd::StartFast() {
    // The receive buffer is a library setting, read from snmp.conf only.
    return StartWith("disableAuthorization yes\nformat1 trap\\n\nformat2 trap\\n\n",
                     {"-On", "-X", "-m", ""}, "serverRecvBuf 8388608\n");
}

bool Snmptrapd::StartWith(const std::string& config, const std::vector<std::string>& options,
                          const std::string& snmpConf) {
    // An earlier daemon has to be gone before its log is removed and its port number and process
    // are replaced.
    Stop();
    m_port = FreeUdpPort();
    const std::string configPath = m_dir.Write("snmptrapd.conf", config);
    const std::string logPath = m_dir.Path() + "/snmptrapd.log";
    // A log left by an earlier run would already hold the version line, so the loop below would
    // report a daemon that is not listening yet, and Logged would count old traps.
    std::remove(logPath.c_str());
    std::vector<std::string> env = ToolEnvironment();
    std::vector<std::string> argv = {kSnmptrapd, "-f", "-n", "-c", configPath};
    if (snmpConf.empty()) {
        argv.push_back("-C"); // no snmp.conf, nor any other file but ours
    } else {
        // Its own folder for snmp.conf, and nothing else read from elsewhere.
        m_dir.Write("snmp.conf", snmpConf);
        for (std::string& entry : env) {
            // rfind from position 0 is a test for the prefix. The entry is changed in this copy
            // only; the shared environment stays as it is for the other tools.
            if (entry.rfind("SNMPCONFPATH=", 0) == 0) {
                entry = "SNMPCONFPATH=" + m_dir.Path();
            }
        }
    }
    argv.insert(argv.end(), options.begin(), options.end());
    // The listening address is an argument, not an option, so it comes after all the options.
    argv.insert(argv.end(), {"-Lf", logPath, "-p", m_dir.Path() + "/snmptrapd.pid",
                             "udp:127.0.0.1:" + std::to_string(m_port)});
    m_process = std::make_unique<Process>(argv, Launch{env, {}, {}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_process->Running() && std::chrono::steady_clock::now() < end) {
        // It writes its version once it listens.
        if (ReadFile(logPath).find("NET-SNMP version") != std::string::npos) {
            return true;
        }
        // Any status but -1 means the daemon has ended, so there is no point in waiting out the
        // ten seconds.
        if (m_process->Wait(std::chrono::milliseconds(0)) != -1) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached when the time is up or the process no longer runs; a daemon that never became ready
    // is not left behind.
    Stop();
    return false;
}

double Snmptrapd::CpuMicros() const {
    if (!m_process || !m_process->Running()) {
        return 0;
    }
    // /proc/PID/stat: utime and stime are the 14th and 15th fields, after
    // the command name in parentheses (which may hold blanks).
    const std::string stat = ReadFile("/proc/" + std::to_string(m_process->Pid()) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // Skips the parenthesis and the blank after it, so the first word read is field 3, the state.
    // That is why the count below starts at 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    // Clock ticks to microseconds: with 100 ticks a second, 7 ticks are 70000.
    return static_cast<double>(utime + stime) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Snmptrapd::Stop() {
    if (m_process) {
        m_process->Stop();
    }
}

std::size_t Snmptrapd::Logged() const {
    return CountLines(ReadFile(m_dir.Path() + "/snmptrapd.log"), "trap\n");
}

Snmpd::Snmpd(std::string extraConfig) : m_extraConfig(std::move(extraConfig)) {}

Snmpd::~Snmpd() {
    Stop();
}

bool Snmpd::Start() {
    if (Running()) {
        return true;
    }
    // A port chosen a moment ago can be taken in between: then try another one,
    // unless this agent already has its port (a restart keeps it).
    const bool keepPort = m_port != 0;
    // Without a kept port each attempt draws a new one; with it all three attempts try the same
    // number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!keepPort) {
            m_port = FreeUdpPort();
        }
        if (SpawnAndWait()) {
            return true;
        }
    }
    return false;
}

bool Snmpd::SpawnAndWait() {
    std::string config = ReadFile(std::string(AGENTMON_SOURCE_DIR) + "/examples/snmpd.conf.in");
    auto replace = [&config](const std::string& key, const std::string& value) {
        // The search starts again from the front after each replacement, so `value` must not
        // contain `key`, or the loop would not end.
        for (auto at = config.find(key); at != std::string::npos; at = config.find(key)) {
            config.replace(at, key.size(), value);
        }
    };
    replace("@AGENT_PORT@", std::to_string(m_port));
    replace("@STATE_DIR@", m_dir.Path());
    // The extra lines are added after the replacements, so placeholders in them stay as written.
    const std::string configPath = m_dir.Write("snmpd.conf", config + m_extraConfig);

    // -f keeps snmpd in the foreground, so the child held here is the agent itself and Stop and
    // Kill reach it.
    m_process = std::make_unique<Process>(
        std::vector<std::string>{"snmpd", "-f", "-C", "-c", configPath, "-Lf",
                                 m_dir.Path() + "/snmpd.log", "-p", m_dir.Path() + "/snmpd.pid"},
        Launch{ToolEnvironment(), {}, {}});
    if (!m_process->Running()) {
        return false;
    }
    // False at once when it gave up (its port taken meanwhile).
    if (WaitUntilReady(
            *m_process, [this] { return SnmpGet(m_port, kCommunity, "1.3.6.1.2.1.1.5.0"); },
            std::chrono::seconds(20), std::chrono::milliseconds(50))) {
        return true;
    }
    Stop();
    return false;
}

void Snmpd::Stop() {
    if (m_process) {
        m_process->Stop();
    }
}

void Snmpd::Kill() {
    if (m_process) {
        m_process->Kill();
    }
}

std::string Snmpd::Log() const {
    return ReadFile(m_dir.Path() + "/snmpd.log");
}

} // namespace kit
