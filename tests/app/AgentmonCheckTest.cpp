// The agentmon executable's --check option, run as an operator would run it.
#include "tests/support/MibSamples.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs agentmon with `args`; its standard output goes to `outPath` when one is given.
kit::Ran Agentmon(std::vector<std::string> args, const std::string& outPath = {}) {
    // `args` is a copy, so the program can be put in front without changing the caller's list.
    args.insert(args.begin(), AGENTMON_EXE);
    return kit::RunProgram(args, {{}, outPath, {}});
}

TEST(AgentmonCheckTest, WorkedExampleListsItsRecords) {
    TempDir dir;
    const kit::Ran run = Agentmon({"--check", dir.Write("example.csv", kWorkedExample)});
    EXPECT_EQ(run.status, 0);
    // Tabs separate the columns, and the index counts within its kind, so TRAP starts again at 0
    // after GET 2. A GET row ends with scale and unit, which a TRAP row does not have.
    EXPECT_EQ(run.out, "GET\t0\t1.3.6.1.2.1.1.3.0\tUp time\t100\ts\n"
                       "GET\t1\t1.3.6.1.2.1.1.5.0\tSystem name\t0\t\n"
                       "GET\t2\t1.3.6.1.2.1.2.2.1.10.1\tOctets in\t1\tbytes\n"
                       "TRAP\t0\t1.3.6.1.6.3.1.1.5.3\tLink down\n"
                       "TRAP\t1\t1.3.6.1.6.3.1.1.5.1\tCold start\n");
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, ErroneousFileListsItsBoxesAndFails) {
    TempDir dir;
    // The extra CR LF adds an empty line, which is read as a record with an empty mode. The
    // records before it must still be listed after the box.
    const kit::Ran run = Agentmon({"--check", dir.Write("bad.csv", kWorkedExample + "\r\n")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "box: MODE cann't be empty at line 8\n"
                       "GET\t0\t1.3.6.1.2.1.1.3.0\tUp time\t100\ts\n"
                       "GET\t1\t1.3.6.1.2.1.1.5.0\tSystem name\t0\t\n"
                       "GET\t2\t1.3.6.1.2.1.2.2.1.10.1\tOctets in\t1\tbytes\n"
                       "TRAP\t0\t1.3.6.1.6.3.1.1.5.3\tLink down\n"
                       "TRAP\t1\t1.3.6.1.6.3.1.1.5.1\tCold start\n");

    // The tab in the file name must come out as \x09, so the box line has no raw tab in it.
    const std::string missing = dir.Path() + "/missing\t.csv";
    const kit::Ran none = Agentmon({"--check", missing});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "box: Cann't open config file " + dir.Path() + "/missing\\x09.csv\n");
}

TEST(AgentmonCheckTest, WarningsGoToStandardErrorAndCountOnlyWithStrict) {
    TempDir dir;
    const std::string path = dir.Write("blank.csv", "GET,1.3.6.1.2.1.1.5.0 ,Name,,\n");
    // The OID is quoted with its trailing blank, since the blank is the whole reason for the
    // warning. The reader keeps it, so the listing shows it too.
    const std::string warning = "warning: line 1, OID of GET 0: \"1.3.6.1.2.1.1.5.0 \" holds "
                                "blanks or tabs; it is never asked for and no answer matches it\n";
    const kit::Ran plain = Agentmon({"--check", path});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "GET\t0\t1.3.6.1.2.1.1.5.0 \tName\t0\t\n");
    EXPECT_EQ(plain.err, warning);
    const kit::Ran strict = Agentmon({"--check", path, "--strict"});
    EXPECT_EQ(strict.status, 1);
    // --strict may change the exit status only: the listing and the warnings stay byte for byte
    // the same.
    EXPECT_EQ(strict.out, plain.out);
    EXPECT_EQ(strict.err, warning);
}

TEST(AgentmonCheckTest, UsageErrorsGoToStandardError) {
    // Each row breaks one rule: a value missing, an unknown option, an address of three parts,
    // port 0, a port that is no number, or an option next to --version or --help, which stand
    // alone.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--check"},
                                                                  {"--help-me"},
                                                                  {"--target", "192.168.254"},
                                                                  {"--version", "x"},
                                                                  {"--agent-port", "0"},
                                                                  {"--trap-port", "x"},
                                                                  {"--help", "--mib"}}) {
        const kit::Ran run = Agentmon(args);
        EXPECT_EQ(run.status, 2);
        // Usage text must stay out of standard output, where a script would take it for a listing.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("agentmon --check FILE"), std::string::npos) << run.err;
    }
}

TEST(AgentmonCheckTest, VersionPrintsTheVersionRecordsProductAndNumber) {
    const kit::Ran run = Agentmon({"--version"});
    EXPECT_EQ(run.status, 0);
    // AGENTMON_VERSION is a string literal joined to its neighbours when compiled, so the expected
    // number follows the build.
    EXPECT_EQ(run.out, "VelmarSNMPTrap 应用程序 " AGENTMON_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, HelpGoesToStandardOutput) {
    const kit::Ran run = Agentmon({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--target", "--mib", "--agent-port", "--trap-port", "--check",
                               "--version", "AGENTMON_COMMUNITY"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(run.err, "");
}

TEST(AgentmonCheckTest, ListingThatCannotBeWrittenIsNotASuccess) {
    TempDir dir;
    // Writes to /dev/full fail with ENOSPC, but buffered output may report that only when it is
    // flushed, so a check of the single print calls would not be enough. Status 3 tells this apart
    // from boxes (1) and usage errors (2).
    const kit::Ran run =
        Agentmon({"--check", dir.Write("example.csv", kWorkedExample)}, "/dev/full");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

} // namespace
