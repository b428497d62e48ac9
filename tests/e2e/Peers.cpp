/*
 * Runs the net-snmp command-line tools and daemons as child processes with a controlled
 * environment, and watches them through exit status, log files and probes. Each start goes through
 * Spawn, which builds everything the child needs before it forks, and WaitFor polls for the end
 * and reaps. One-shot tools go through Run, which collects output in a temporary file. The two
 * daemon classes write a config into their own folder, spawn, and then loop until the daemon shows
 * it is ready, has exited or ten seconds are over. In both, a positive m_pid means a child that
 * still has to be reaped.
 */
#include "e2e/Peers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable; no header has to.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Where the SNMP tools keep state and read settings: one folder per test process.
const std::string& ToolState() {
    // Built on first use and removed with its contents at normal process exit, so each tool
    // started by this process shares the same folder.
    static TempDir dir;
    // The static initializer makes the subfolder exactly once, before the path is first handed
    // out.
    static bool made = [] {
        std::filesystem::create_directories(dir.Path() + "/cert_indexes");
        return true;
    }();
    (void)made;
    return dir.Path();
}

std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Inherited values are dropped, not just followed by ours: with two entries of one name,
        // which one a program sees depends on how it searches. The "=" in each prefix keeps longer
        // names, so MIBSX=1 would pass through.
        if (entry.rfind("SNMPCONFPATH=", 0) == 0 || entry.rfind("SNMP_PERSISTENT_DIR=", 0) == 0 ||
            entry.rfind("MIBS=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("SNMPCONFPATH=" + ToolState());
    env.push_back("SNMP_PERSISTENT_DIR=" + ToolState());
    env.push_back("MIBS=");
    return env;
}

// The pointers lead into the strings' own buffers, so the vector passed in must outlive the result
// and stay unchanged. execve finds the end of the array by the closing null pointer.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// The program's full path, looked up in PATH as a shell would.
std::string Resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // With <= an empty entry after a last colon is visited too. For "/a:" the first round tries
    // "/a/program" and sets from to 3, which equals the size; the second finds nothing between the
    // colons and tries "./program".
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::string candidate =
            (to > from ? dirs.substr(from, to - from) : std::string(".")) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = to + 1;
    }
    // Nothing found: the bare name goes to execve, and if that fails the child exits with 127.
    return program;
}

// Starts argv[0] (looked up in PATH) with stdout to `outFd` (or /dev/null) and
// stderr to `errFd` (or /dev/null). The child is killed when this process dies,
// so an agent never outlives a test that crashed.
pid_t Spawn(std::vector<std::string> argv, int outFd, int errFd) {
    // Strings and pointer arrays are built before the fork, because allocating memory in the child
    // is not async-signal-safe when the parent has several threads.
    std::vector<std::string> env = Environment();
    const std::string program = Resolve(argv[0]);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid; // -1 when fork failed
    }
    // Only async-signal-safe calls from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between fork and prctl, and then no death signal would come any
    // more. A changed parent pid reveals this.
    if (getppid() != parent) {
        _exit(127);
    }
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
    dup2(errFd >= 0 ? errFd : null, STDERR_FILENO);
    execve(program.c_str(), args.data(), envp.data());
    // Reached only when execve failed. The caller sees an ordinary exit status of 127, as from a
    // shell, not the -1 of a failed fork.
    _exit(127);
}

// Waits for the child at most `limit`; its exit status, or -1 when it is still running.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A child ended by a signal is reported as a shell does it: SIGKILL (9) gives 137.
            // That keeps such an end apart from -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        // Tested after waitpid, so the child is polled at least once even with a limit of zero.
        if (Clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Asks first, so that the daemon can shut down in order, and forces the end after five seconds.
// The WaitFor after SIGKILL is needed as well: it reaps the child, which would otherwise stay a
// zombie.
void Terminate(pid_t pid) {
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::seconds(5)) == -1) {
        kill(pid, SIGKILL);
        WaitFor(pid, std::chrono::seconds(5));
    }
}

// A file that can't be opened gives an empty string, which lets callers poll a log the daemon has
// not created yet.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::uint16_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        throw std::runtime_error("no socket");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname then reads the choice back into addr, in
    // network byte order.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("no free port");
    }
    // The port is released here so that the daemon can bind it, which also means another process
    // may get there first.
    close(fd);
    return ntohs(addr.sin_port);
}

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/agentmon-e2e-XXXXXX";
    // mkdtemp overwrites the six X in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::filesystem::remove_all(m_path, ignored);
}

int Run(const std::vector<std::string>& argv, std::string* out, std::chrono::milliseconds limit) {
    TempDir dir;
    const std::string outPath = dir.Path() + "/out";
    // A file instead of a pipe: the child can't block on a full pipe while this process only waits
    // for its end.
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = Spawn(argv, outFd, -1);
    if (outFd >= 0) {
        // The child has its own copy of the descriptor.
        close(outFd);
    }
    if (pid < 0) {
        return -1;
    }
    int status = WaitFor(pid, limit);
    // Terminate's outcome is not taken over: status stays -1, which tells the caller that the
    // limit was exceeded. Output written until then is still read below.
    if (status == -1) {
        Terminate(pid);
    }
    if (out != nullptr) {
        *out = ReadAll(outPath);
    }
    return status;
}

bool SnmpGet(std::uint16_t port, const std::string& community, const std::string& oid,
             std::string* value) {
    std::string out;
    // No retry and a timeout of 0.3 seconds keep a failed probe short, since SpawnAndWait repeats
    // it in a loop.
    const int status = Run({"snmpget", "-v", "2c", "-c", community, "-r", "0", "-t", "0.3", "-On",
                            "127.0.0.1:" + std::to_string(port), oid},
                           &out);
    if (status != 0) {
        return false;
    }
    if (value != nullptr) {
        // The tool prints "OID = TYPE: value"; the part after the first " = " is kept, without its
        // line end.
        const auto eq = out.find(" = ");
        *value = eq == std::string::npos ? out : out.substr(eq + 3);
        while (!value->empty() && (value->back() == '\n' || value->back() == '\r')) {
            value->pop_back();
        }
    }
    return true;
}

Snmpd::Snmpd() = default;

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
    std::string config = ReadAll(std::string(AGENTMON_SOURCE_DIR) + "/examples/snmpd.conf.in");
    auto replace = [&config](const std::string& key, const std::string& value) {
        // Each search starts at the beginning again, so a value must not contain its own key or
        // the loop would not end.
        for (auto at = config.find(key); at != std::string::npos; at = config.find(key)) {
            config.replace(at, key.size(), value);
        }
    };
    replace("@AGENT_PORT@", std::to_string(m_port));
    replace("@STATE_DIR@", m_dir.Path());
    const std::string configPath = m_dir.Path() + "/snmpd.conf";
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before the agent reads it.
    std::ofstream(configPath) << config;

    const std::string logPath = m_dir.Path() + "/snmpd.log";
    // With -f the agent stays in the foreground, so m_pid is the agent itself and not a parent
    // that exits after forking. -C keeps it from the default config files.
    m_pid = Spawn(
        {"snmpd", "-f", "-C", "-c", configPath, "-Lf", logPath, "-p", m_dir.Path() + "/snmpd.pid"},
        -1, -1);
    if (m_pid < 0) {
        return false;
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        if (SnmpGet(m_port, kCommunity, "1.3.6.1.2.1.1.5.0")) {
            return true;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) { // it gave up (port taken)
            // waitpid has reaped the child, so its pid may be reused; forgetting it keeps Stop
            // from signalling another process.
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
}

// m_port is left alone, which is what lets a later Start come back on the same port.
void Snmpd::Stop() {
    if (m_pid > 0) {
        Terminate(m_pid);
        m_pid = -1;
    }
}

// No SIGTERM first, so the agent gets no chance to clean up. The port is kept here too.
void Snmpd::Kill() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        WaitFor(m_pid, std::chrono::seconds(5));
        m_pid = -1;
    }
}

std::string Snmpd::Log() const {
    return ReadAll(m_dir.Path() + "/snmpd.log");
}

namespace {

constexpr const char* kSnmptrapd = "/usr/sbin/snmptrapd";
constexpr const char* kStartLine = "NET-SNMP version";

// Counts matches at the start of a line only. In "trap\nxtrap\ntrap\n" the search for "trap\n"
// hits at 0, 6 and 11; the hit at 6 follows an "x", so the result is 2.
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

Snmptrapd::Snmptrapd() = default;

Snmptrapd::~Snmptrapd() {
    Stop();
}

bool Snmptrapd::Installed() {
    return access(kSnmptrapd, X_OK) == 0;
}

bool Snmptrapd::Start(const std::string& community) {
    Stop();
    // Unlike Snmpd, each start takes a new port, so callers must ask Port() again after a restart.
    m_port = FreeUdpPort();
    const std::string configPath = m_dir.Path() + "/snmptrapd.conf";
    // Both formats, for SNMPv1 and for SNMPv2c, print the bare word and a line end, which is
    // exactly what Logged counts.
    std::ofstream(configPath) << "authCommunity log " << community << "\n"
                              << "format1 trap\\n\n"
                              << "format2 trap\\n\n";
    const std::string logPath = m_dir.Path() + "/snmptrapd.log";
    m_pid = Spawn({kSnmptrapd, "-f", "-n", "-C", "-c", configPath, "-Lf", logPath, "-p",
                   m_dir.Path() + "/snmptrapd.pid", "udp:127.0.0.1:" + std::to_string(m_port)},
                  -1, -1);
    const auto end = Clock::now() + std::chrono::seconds(10);
    // A failed fork leaves m_pid at -1 and skips the loop.
    while (m_pid > 0 && Clock::now() < end) {
        // It writes its version once it listens.
        if (ReadAll(logPath).find(kStartLine) != std::string::npos) {
            return true;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

void Snmptrapd::Stop() {
    if (m_pid > 0) {
        Terminate(m_pid);
        m_pid = -1;
    }
}

std::size_t Snmptrapd::Logged() const {
    return CountLines(ReadAll(m_dir.Path() + "/snmptrapd.log"), "trap\n");
}

bool SendInform(std::uint16_t port, const std::string& community, int specific,
                const std::vector<std::string>& eventOids) {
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
    return Run(argv) == 0;
}

bool SendTrap(TrapVersion version, std::uint16_t port, const std::string& community, int specific,
              const std::vector<std::string>& eventOids) {
    const std::string target = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> argv;
    if (version == TrapVersion::V1) {
        // SNMPv1 has no notification OID: generic type 6 (enterpriseSpecific) and the specific
        // number stand in its place. The other branch writes the same pair as
        // enterprise.0.specific, the form SNMPv2c uses for it.
        argv = {"snmptrap", "-v",        "1",         "-c", community,
                target,     kEnterprise, "127.0.0.1", "6",  std::to_string(specific),
                ""};
    } else {
        argv = {
            "snmptrap", "-v",   "2c", "-c",
            community,  target, "",   std::string(kEnterprise) + ".0." + std::to_string(specific)};
    }
    for (const std::string& oid : eventOids) {
        argv.insert(argv.end(), {oid, "o", oid});
    }
    return Run(argv) == 0;
}

} // namespace e2e
