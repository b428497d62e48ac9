// Traps on port 162 for a user without privileges. Registering fails, and the
// layer tells why (SnmpGetLastError, SnmpGetTrapPortFailure) without printing
// anything. With the capability that the package's install script grants
// (cap_net_bind_service on the program file), the same user binds the port.
// Run as root, the tests take on the user nobody in child processes; they are
// skipped where such a user may bind port 162 anyway.
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"
#include "tests/winsnmp/TrapRegistration.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t kTrapPort = 162;
constexpr uid_t kNobody = 65534;
constexpr int kSkip = 77; // the child cannot show anything here

// errno of binding UDP port 162 on any address, 0 when it worked.
int BindError() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kTrapPort);
    const int error =
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// In a child: becomes nobody when root; false when that failed.
bool BecomeNobody() {
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

struct ChildRun {
    int status = -1; // exit status, -1 when it did not exit
    std::string report;
    std::string stderrText;
};

std::string Drain(int fd) {
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// Runs `body` in a forked child with its stderr and a report pipe captured.
template <typename Body> ChildRun RunChild(Body body) {
    int reportFds[2];
    int errFds[2];
    ChildRun run;
    if (pipe2(reportFds, O_CLOEXEC) != 0 || pipe2(errFds, O_CLOEXEC) != 0) {
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(reportFds[0]);
        close(errFds[0]);
        dup2(errFds[1], STDERR_FILENO);
        _exit(body(reportFds[1]));
    }
    close(reportFds[1]);
    close(errFds[1]);
    run.report = Drain(reportFds[0]);
    run.stderrText = Drain(errFds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

void Report(int fd, const std::string& text) {
    const ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
}

TEST(TrapPortPrivilege, Port162WithoutPrivilegeFailsAndSaysWhy) {
    const ChildRun run = RunChild([](int report) {
        if (!BecomeNobody()) {
            Report(report, "cannot become nobody");
            return 2;
        }
        if (BindError() != EACCES) {
            return kSkip;
        }
        const TrapRegistration registration = RegisterForTraps(kTrapPort, "s3cret-community");
        SnmpTrapPortFailure failure;
        const bool told = SnmpGetTrapPortFailure(registration.session, failure);
        Report(report, "register " + std::to_string(registration.status) + ", last error " +
                           std::to_string(SnmpGetLastError(registration.session)) + ", port " +
                           (told ? std::to_string(failure.port) : "none") + ", errno " +
                           (told ? std::to_string(failure.error) : "none"));
        SnmpCleanup();
        return 0;
    });
    if (run.status == kSkip) {
        GTEST_SKIP() << "a user without privileges gets no EACCES for port 162 here "
                        "(net.ipv4.ip_unprivileged_port_start, a capability, or the port is taken)";
    }
    ASSERT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(run.report, "register " + std::to_string(SNMPAPI_FAILURE) + ", last error " +
                              std::to_string(SNMPAPI_TL_NOT_PERMITTED) + ", port 162, errno " +
                              std::to_string(EACCES));
    EXPECT_EQ(run.stderrText, "") << "the layer prints nothing";
}

std::string Which(const char* tool) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = std::string(dir) + tool;
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Exit status of `argv` run to its end (-1 when it could not be run).
int RunProgram(const std::vector<std::string>& argv) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                           : -1;
}

// The probe's exit status when run as nobody (kSkip: nobody cannot run it).
int ProbeAsNobody(const std::string& probe) {
    return RunChild([&](int report) {
               if (!BecomeNobody()) {
                   Report(report, "cannot become nobody");
                   return 2;
               }
               if (access(probe.c_str(), X_OK) != 0) {
                   Report(report, "nobody cannot run " + probe);
                   return kSkip;
               }
               char* args[] = {const_cast<char*>(probe.c_str()), nullptr};
               execv(probe.c_str(), args);
               return 127;
           })
        .status;
}

// What the package's install script does: setcap cap_net_bind_service=+ep on
// the program file. It grants binding ports below 1024, and the test shows
// that this is what lets nobody receive on port 162.
TEST(TrapPortPrivilege, WithTheCapabilityNobodyReceivesOnPort162) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to set a file capability and to become nobody";
    }
    const std::string setcap = Which("setcap");
    if (setcap.empty()) {
        GTEST_SKIP() << "setcap is not installed (libcap2-bin)";
    }
    if (BindError() != 0) {
        GTEST_SKIP() << "port 162 is taken here";
    }
    const ChildRun plain =
        RunChild([](int) { return BecomeNobody() && BindError() == EACCES ? 0 : kSkip; });
    if (plain.status != 0) {
        GTEST_SKIP() << "nobody gets no EACCES for port 162 here";
    }
    // A copy of the probe in a folder of its own that nobody can enter.
    char folder[] = "/tmp/agentmon-cap-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chmod(folder, 0755), 0);
    const std::string probe = std::string(folder) + "/trap_port_probe";
    std::error_code error;
    std::filesystem::copy_file(AGENTMON_TRAP_PORT_PROBE, probe, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_EQ(chmod(probe.c_str(), 0755), 0);

    const int without = ProbeAsNobody(probe);
    const bool capable = RunProgram({setcap, "cap_net_bind_service=+ep", probe}) == 0;
    const int with = capable ? ProbeAsNobody(probe) : -1;
    std::filesystem::remove_all(folder, error);
    if (without == kSkip) {
        GTEST_SKIP() << "nobody cannot run a program in /tmp here";
    }
    if (!capable) {
        GTEST_SKIP() << "setcap failed: /tmp keeps no file capabilities here";
    }
    EXPECT_EQ(without, 3) << "without the capability, port 162 stays closed to nobody";
    EXPECT_EQ(with, 0) << "with cap_net_bind_service, nobody receives on port 162";
}

} // namespace
