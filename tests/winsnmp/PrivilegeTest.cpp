// Traps on port 162 for a user without privileges: registering fails with
// the layer's one line, which tells how to grant the port to the program
// (setcap) or to choose another one (--trap-port). Run as root, the test
// takes on the user nobody in a child process; it is skipped where such a
// user may bind port 162 after all.
#include "platform/winsnmp/SnmpSettings.h"
#include "platform/winsnmp/WinSnmp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t kTrapPort = 162;
constexpr uid_t kNobody = 65534;
constexpr int kSkip = 77; // the child could bind the port: nothing to show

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

// In the child: become nobody (when root), then ask the layer for traps on
// port 162. Exits 0 when the registration failed, 1 when it worked.
[[noreturn]] void Child(int errFd) {
    if (geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(2);
        }
        prctl(PR_SET_DUMPABLE, 1); // so /proc/self/exe can still be read
    }
    if (BindError() != EACCES) {
        _exit(kSkip);
    }
    dup2(errFd, STDERR_FILENO);
    SnmpConfigurePorts({16100, kTrapPort});
    SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr);
    const HSNMP_SESSION session = SnmpOpen(nullptr, 0);
    const HSNMP_ENTITY target = SnmpStrToEntity(session, "127.0.0.1");
    char community[] = "s3cret-community";
    smiOCTETS octets{sizeof community - 1, reinterpret_cast<smiBYTE*>(community)};
    const HSNMP_CONTEXT context = SnmpStrToContext(session, &octets);
    const SNMPAPI_STATUS status = SnmpRegister(session, 0, target, context, nullptr, SNMPAPI_ON);
    SnmpCleanup();
    _exit(status == SNMPAPI_FAILURE ? 0 : 1);
}

TEST(TrapPortPrivilege, Port162WithoutPrivilegeNamesSetcapAndTrapPort) {
    char program[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        Child(pipeFds[1]);
    }
    close(pipeFds[1]);
    std::string printed;
    char chunk[512];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        printed.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkip) {
        GTEST_SKIP() << "a user without privileges gets no EACCES for port 162 here "
                        "(net.ipv4.ip_unprivileged_port_start, a capability, or the port is taken)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << "registering for port 162 did not fail\n" << printed;

    EXPECT_NE(printed.find("UDP port 162"), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::strerror(EACCES)), std::string::npos) << printed;
    EXPECT_NE(printed.find("--trap-port N"), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::string("setcap cap_net_bind_service=+ep ") + program),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("s3cret"), std::string::npos) << "the community is never printed";
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "exactly one line:\n" << printed;
}

} // namespace
