// The agentmon executable's --check option, run as an operator would run it.
#include "support/MibSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs agentmon with `args`; standard output goes to `outPath` (a temp file
// unless given), standard error to a temp file.
Outcome Agentmon(const TempDir& dir, std::vector<std::string> args, std::string outPath = {}) {
    const bool captureOut = outPath.empty();
    if (captureOut) {
        outPath = dir.Path() + "/stdout";
    }
    const std::string errPath = dir.Path() + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    args.insert(args.begin(), AGENTMON_EXE);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    const int spawned = posix_spawn(&pid, AGENTMON_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << AGENTMON_EXE;
        return run;
    }
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
        run.status = WEXITSTATUS(wstatus);
    }
    if (captureOut) {
        run.out = Slurp(outPath);
    }
    run.err = Slurp(errPath);
    return run;
}

TEST(AgentmonCheckTest, WorkedExampleListsItsRecords) {
    TempDir dir;
    const Outcome run = Agentmon(dir, {"--check", dir.Write("example.csv", kWorkedExample)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "GET\t0\t1.3.6.1.2.1.1.3.0\tUp time\t100\ts\n"
                       "GET\t1\t1.3.6.1.2.1.1.5.0\tSystem name\t0\t\n"
                       "GET\t2\t1.3.6.1.2.1.2.2.1.10.1\tOctets in\t1\tbytes\n"
                       "TRAP\t0\t1.3.6.1.6.3.1.1.5.3\tLink down\n"
                       "TRAP\t1\t1.3.6.1.6.3.1.1.5.1\tCold start\n");
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, ErroneousFileListsItsBoxesAndFails) {
    TempDir dir;
    const Outcome run = Agentmon(dir, {"--check", dir.Write("bad.csv", kWorkedExample + "\r\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "box: MODE cann't be empty at line 8\n"
                       "GET\t0\t1.3.6.1.2.1.1.3.0\tUp time\t100\ts\n"
                       "GET\t1\t1.3.6.1.2.1.1.5.0\tSystem name\t0\t\n"
                       "GET\t2\t1.3.6.1.2.1.2.2.1.10.1\tOctets in\t1\tbytes\n"
                       "TRAP\t0\t1.3.6.1.6.3.1.1.5.3\tLink down\n"
                       "TRAP\t1\t1.3.6.1.6.3.1.1.5.1\tCold start\n");

    const std::string missing = dir.Path() + "/missing\t.csv";
    const Outcome none = Agentmon(dir, {"--check", missing});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "box: Cann't open config file " + dir.Path() + "/missing\\x09.csv\n");
}

TEST(AgentmonCheckTest, WarningsGoToStandardErrorAndCountOnlyWithStrict) {
    TempDir dir;
    const std::string path = dir.Write("blank.csv", "GET,1.3.6.1.2.1.1.5.0 ,Name,,\n");
    const std::string warning = "warning: line 1, OID of GET 0: \"1.3.6.1.2.1.1.5.0 \" holds "
                                "blanks or tabs; it is never asked for and no answer matches it\n";
    const Outcome plain = Agentmon(dir, {"--check", path});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "GET\t0\t1.3.6.1.2.1.1.5.0 \tName\t0\t\n");
    EXPECT_EQ(plain.err, warning);
    const Outcome strict = Agentmon(dir, {"--check", path, "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, plain.out);
    EXPECT_EQ(strict.err, warning);
}

TEST(AgentmonCheckTest, UsageErrorsGoToStandardError) {
    TempDir dir;
    for (const auto& args : std::vector<std::vector<std::string>>{{"--check"},
                                                                  {"--help-me"},
                                                                  {"--target", "192.168.254"},
                                                                  {"--version", "x"},
                                                                  {"--agent-port", "0"},
                                                                  {"--trap-port", "x"},
                                                                  {"--help", "--mib"}}) {
        const Outcome run = Agentmon(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("agentmon --check FILE"), std::string::npos) << run.err;
    }
}

TEST(AgentmonCheckTest, VersionPrintsTheVersionRecordsProductAndNumber) {
    TempDir dir;
    const Outcome run = Agentmon(dir, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "VelmarSNMPTrap 应用程序 1.0.0.1\n");
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, HelpGoesToStandardOutput) {
    TempDir dir;
    const Outcome run = Agentmon(dir, {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--target", "--mib", "--agent-port", "--trap-port", "--check",
                               "--version", "AGENTMON_COMMUNITY"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, ListingThatCannotBeWrittenIsNotASuccess) {
    TempDir dir;
    const Outcome run =
        Agentmon(dir, {"--check", dir.Write("example.csv", kWorkedExample)}, "/dev/full");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

} // namespace
