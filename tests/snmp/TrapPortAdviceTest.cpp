// The box that Connect shows when traps cannot come in: the port, the reason,
// and the ways out that fit the reason.
#include "snmp/TrapPortAdvice.h"
#include "tests/fakes/FakeWinSnmp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

namespace {

struct AdviceCase {
    const char* name;
    std::uint16_t port;
    int error;
    std::string text;
    std::string program = "/usr/bin/agentmon";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AdviceCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const AdviceCase& c, std::ostream* out) {
    *out << c.name;
}

class AdviceText : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceText, NamesThePortTheReasonAndTheWaysOut) {
    const AdviceCase& c = GetParam();
    const std::string text = TrapPortAdviceText(c.port, c.error, c.program);
    EXPECT_EQ(text, c.text);
    // Lines of 80 columns at most, as in the other boxes; a command is a line
    // of its own, whole, however long.
    const std::string command = "sudo setcap cap_net_bind_service=+ep " + c.program;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("setcap") != std::string::npos) {
            EXPECT_EQ(line, command);
        } else {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
    // The box shows those lines as they are, with CR LF line breaks.
    std::string box;
    std::istringstream again(text);
    for (std::string line; std::getline(again, line);) {
        box += line + "\r\n";
    }
    EXPECT_EQ(TrapPortBoxText(text), box);
}

const std::string kPolling = "Polling goes on. ";
const std::string kSetcap = "To receive traps, use --trap-port N with a port from 1024\n"
                            "up that the agent sends them to, or let the program bind ports "
                            "below 1024:\n"
                            "sudo setcap cap_net_bind_service=+ep /usr/bin/agentmon\n";
const std::string kLongPath =
    "/home/operator/src/network-tools/agentmon-src/build-release/app/agentmon";
std::string SetcapAdvice(const std::string& program) {
    return "To receive traps, use --trap-port N with a port from 1024\n"
           "up that the agent sends them to, or let the program bind ports below 1024:\n"
           "sudo setcap cap_net_bind_service=+ep " +
           program + "\n";
}
const std::string kInUse = "Another program holds that port: stop it, or use\n"
                           "--trap-port N with a port that the agent sends its traps to.\n";
const std::string kOther = "To receive traps, use --trap-port N with another port\n"
                           "that the agent sends them to.\n";

INSTANTIATE_TEST_SUITE_P(
    Reasons, AdviceText,
    ::testing::Values(
        AdviceCase{"no_permission_162", 162, EACCES,
                   "Cannot receive traps on UDP port 162: Permission denied.\n" + kPolling +
                       kSetcap},
        AdviceCase{"not_permitted_1023", 1023, EPERM,
                   "Cannot receive traps on UDP port 1023: Operation not permitted.\n" + kPolling +
                       kSetcap},
        // From 1024 up the capability changes nothing (a security module refused).
        AdviceCase{"no_permission_1024", 1024, EACCES,
                   "Cannot receive traps on UDP port 1024: Permission denied.\n" + kPolling +
                       kOther},
        AdviceCase{"in_use_162", 162, EADDRINUSE,
                   "Cannot receive traps on UDP port 162: Address already in use.\n" + kPolling +
                       kInUse},
        AdviceCase{"in_use_16200", 16200, EADDRINUSE,
                   "Cannot receive traps on UDP port 16200: Address already in use.\n" + kPolling +
                       kInUse},
        AdviceCase{"no_sockets_left", 162, EMFILE,
                   "Cannot receive traps on UDP port 162: Too many open files.\n" + kPolling +
                       kOther},
        // A program built deep in a home folder: the command goes past column 80.
        AdviceCase{"long_program_path", 162, EACCES,
                   "Cannot receive traps on UDP port 162: Permission denied.\n" + kPolling +
                       SetcapAdvice(kLongPath),
                   kLongPath}),
    [](const ::testing::TestParamInfo<AdviceCase>& row) { return std::string(row.param.name); });

// The advice follows state that the session keeps: empty at first, filled by a failed
// registration, emptied again by one that succeeds.
TEST(TrapPortAdvice, FollowsTheSessionsLastRegistration) {
    fake::Reset();
    SnmpConfigurePorts({161, 162});
    SnmpStartup(nullptr, nullptr, nullptr, nullptr, nullptr);
    const HSNMP_SESSION session = SnmpOpen(nullptr, 0);
    const HSNMP_ENTITY target = SnmpStrToEntity(session, "127.0.0.1");
    smiOCTETS octets{0, nullptr};
    const HSNMP_CONTEXT context = SnmpStrToContext(session, &octets);

    EXPECT_EQ(TrapPortAdvice(session), "") << "before any registration";
    fake::SetTrapPortError(EACCES);
    // An assertion, because the advice compared next means something only if the registration
    // really failed.
    ASSERT_EQ(SnmpRegister(session, 0, target, context, nullptr, SNMPAPI_ON), SNMPAPI_FAILURE);
    EXPECT_EQ(TrapPortAdvice(session), TrapPortAdviceText(162, EACCES, ProgramPath()));
    fake::SetTrapPortError(0);
    ASSERT_EQ(SnmpRegister(session, 0, target, context, nullptr, SNMPAPI_ON), SNMPAPI_SUCCESS);
    EXPECT_EQ(TrapPortAdvice(session), "") << "the port opened the next time";
    // Session 0 has no registration to report on, so the answer is empty text.
    EXPECT_EQ(TrapPortAdvice(0), "");
    // The fake's state is global and would reach the next test. An assertion that fails above
    // skips this line, which is why the test also resets at its start.
    fake::Reset();
}

// This test program's own file (under valgrind /proc/self/exe is valgrind's,
// while the program is told its own path, which is what it names).
TEST(TrapPortAdvice, ProgramPathIsThisProgram) {
    std::error_code error;
    // equivalent compares the files themselves, so a symbolic link or another spelling of the path
    // passes. The error_code overload reports a missing file without throwing.
    EXPECT_TRUE(std::filesystem::equivalent(ProgramPath(), AGENTMON_THIS_PROGRAM, error))
        << ProgramPath() << " " << error.message();
    // A relative path could pass the check above from the right working directory; the path must
    // also be absolute.
    EXPECT_EQ(ProgramPath().front(), '/');
}

} // namespace
