// The program starts no D-Bus daemon unless --notify asks for notifications:
// where no session bus exists, the D-Bus library would start one through the
// X display (dbus-launch), and it would outlive the program. First the rule
// for the address the program sets; then the program itself on an X server
// of the test's own, with no session bus, watched for helpers it leaves.
#include "app/SessionBus.h"
#include "tests/support/Files.h"
#include "tests/support/Loopback.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kNoBus = "unix:path=/nonexistent/agentmon-no-session-bus";

// A listening Unix socket at `path`, as a bus daemon has.
struct UnixSocket {
    explicit UnixSocket(const std::string& path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~UnixSocket() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
    bool bound = false;
};

TEST(SessionBusTest, AddressIsSetOnlyWhereTheLibraryWouldStartABus) {
    TempDir dir;
    const std::string withBus = dir.Path() + "/with";
    const std::string withFile = dir.Path() + "/file";
    std::filesystem::create_directories(withBus);
    std::filesystem::create_directories(withFile);
    UnixSocket socket(withBus + "/bus");
    ASSERT_TRUE(socket.bound);
    std::ofstream(withFile + "/bus") << "not a socket";
    struct Case {
        const char* name;
        bool notify;
        const char* address;
        std::string runtimeDir;
        std::string expected;
    };
    const Case cases[] = {
        {"--notify keeps the library's way", true, nullptr, dir.Path(), ""},
        {"a bus named is used", false, "unix:path=/run/user/1000/bus", withBus, ""},
        {"the runtime folder's bus", false, nullptr, withBus, "unix:path=" + withBus + "/bus"},
        {"an empty address is none", false, "", withBus, "unix:path=" + withBus + "/bus"},
        {"no bus in the runtime folder", false, nullptr, dir.Path(), kNoBus},
        {"a file that is no socket", false, nullptr, withFile, kNoBus},
        {"no runtime folder", false, nullptr, "", kNoBus},
        {"a relative runtime folder", false, nullptr, "with", kNoBus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionBusAddress(c.notify, c.address,
                                    c.runtimeDir.empty() ? nullptr : c.runtimeDir.c_str()),
                  c.expected);
    }
}

// The processes whose parent is `parent`.
std::set<pid_t> ChildrenOf(pid_t parent) {
    std::set<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // pid (comm) state ppid ...: comm may hold blanks, so read after its ')'.
        const std::string stat = kit::ReadFile(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
            children.insert(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return children;
}

// The names of every process below this one, but `except`. Below `server`
// nothing is looked at: the X server starts helpers of its own (xkbcomp
// through sh, whenever a client connects), which are not the program's.
std::vector<std::string> Descendants(const std::set<pid_t>& except, pid_t server) {
    std::vector<std::string> names;
    std::vector<pid_t> todo{::getpid()};
    while (!todo.empty()) {
        const pid_t parent = todo.back();
        todo.pop_back();
        for (const pid_t child : ChildrenOf(parent)) {
            if (child == server) {
                continue;
            }
            todo.push_back(child);
            if (except.count(child) == 0) {
                std::string comm = kit::ReadFile("/proc/" + std::to_string(child) + "/comm");
                names.push_back(comm.substr(0, comm.find('\n')));
            }
        }
    }
    return names;
}

bool OnPath(const std::string& program) {
    return kit::RunProgram({"sh", "-c", "command -v " + program}).status == 0;
}

TEST(SessionBusTest, TheDialogOnADisplayWithoutABusLeavesNoDaemon) {
    // Without dbus-launch the library cannot start a bus, and this test
    // could not tell a program that would from one that would not.
    ASSERT_TRUE(OnPath("dbus-launch")) << "scripts/setup installs dbus-x11";
    ASSERT_TRUE(OnPath("Xvfb"));
    // A daemon that detaches from its parent comes to this process, not to init.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    TempDir dir;
    const std::string display = dir.Path() + "/display";
    kit::Launch xLaunch;
    xLaunch.out = display;
    // What the X server says, for a failure below (one run on a loaded
    // two-core machine found its display refusing the program).
    xLaunch.err = dir.Path() + "/xvfb.err";
    kit::Process x({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
                   xLaunch);
    ASSERT_TRUE(x.Running());
    ASSERT_TRUE(
        kit::WaitUntil([&] { return kit::ReadFile(display).find('\n') != std::string::npos; },
                       std::chrono::seconds(20)));
    const std::string number = kit::ReadFile(display).substr(0, kit::ReadFile(display).find('\n'));

    const std::string runtime = dir.Path() + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    kit::Launch launch;
    launch.env = {"DISPLAY=:" + number, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime,
                  "XAUTHORITY=" + dir.Path() + "/none"};
    launch.err = dir.Path() + "/stderr";
    kit::Process program({AGENTMON_EXE, "--target", "127.0.0.1", "--agent-port",
                          std::to_string(kit::FreeUdpPort()), "--trap-port",
                          std::to_string(kit::FreeUdpPort())},
                         launch);
    ASSERT_TRUE(program.Running());
    // Up once its window is on the display: the bus is asked for before.
    const std::string pid = std::to_string(program.Pid());
    EXPECT_TRUE(kit::WaitUntil(
        [&] {
            return kit::RunProgram({"xdotool", "search", "--onlyvisible", "--pid", pid},
                                   {{"DISPLAY=:" + number}, {}, {}})
                       .status == 0;
        },
        std::chrono::seconds(60)))
        << "the X server " << (x.Wait(std::chrono::milliseconds(0)) == -1 ? "runs" : "has ended")
        << "; it said:\n"
        << kit::ReadFile(xLaunch.err);
    EXPECT_EQ(Descendants({program.Pid()}, x.Pid()), std::vector<std::string>{});

    program.Stop();
    EXPECT_EQ(Descendants({}, x.Pid()), std::vector<std::string>{});
    EXPECT_EQ(kit::ReadFile(launch.err), "");
    // Whatever did start goes with this test.
    for (const pid_t child : ChildrenOf(::getpid())) {
        if (child != x.Pid()) {
            ::kill(child, SIGKILL);
        }
    }
}

} // namespace
