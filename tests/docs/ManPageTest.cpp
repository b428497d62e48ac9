// The manual page: groff renders it without a warning, and it documents every
// option of the usage text and every box the MIB reader can show, word for word.
#include "app/Options.h"
#include "support/MibLoad.h"
#include "support/MibSamples.h"
#include "support/ReadFaults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

namespace {

const std::string kPage = AGENTMON_MAN_PAGE;

struct ShellRun {
    int status = -1;
    std::string output;
};

ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Have(const char* tool) {
    return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0;
}

std::string PageSource() {
    std::ifstream in(kPage);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ManPage, RendersWithoutWarnings) {
    if (!Have("groff")) {
        GTEST_SKIP() << "groff is not installed";
    }
    const ShellRun groff = Shell("groff -man -ww -z '" + kPage + "' 2>&1");
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.output, "");
    if (Have("man")) {
        const ShellRun man = Shell("MANWIDTH=80 man --warnings -l '" + kPage + "' 2>&1 >/dev/null");
        EXPECT_EQ(man.status, 0);
        EXPECT_EQ(man.output, "");
    }
}

TEST(ManPage, NamesEveryOptionOfTheUsage) {
    const std::string page = PageSource();
    const std::string usage = AppUsageText();
    const std::regex option("--[a-z-]+");
    int options = 0;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it, ++options) {
        const std::string name = it->str();
        // In the page source every '-' of an option is written "\-".
        const std::string written = std::regex_replace(name, std::regex("-"), "\\-");
        EXPECT_NE(page.find(written), std::string::npos) << name;
    }
    EXPECT_GT(options, 0);
}

// The boxes come from the reader itself, with their numbers and path made into
// the %d and %s of the page.
std::vector<std::string> ReaderMessages() {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> shown; // box, path it was about
    const auto first = [&](const std::string& bytes) {
        auto config = std::make_unique<CMibConfig>();
        const std::string path = dir.Write("m.csv", bytes);
        shown.emplace_back(LoadPath(*config, path).boxes.at(0), path);
    };
    first("\n");
    first("GET");
    first("x\n");
    first("GET," + Repeat('1', 128) + "\n");
    first(ManyRecords("GET", 100));
    first(ManyRecords("TRAP", 100));
    first("GET,1," + Repeat('x', 300) + "\n");
    {
        auto config = std::make_unique<CMibConfig>();
        const std::string missing = dir.Path() + "/missing.csv";
        shown.emplace_back(LoadPath(*config, missing).boxes.at(0), missing);
    }
    {
        const std::string path = dir.Write("r.csv", kWorkedExample);
        auto config = std::make_unique<CMibConfig>();
        ScopedReadFunction failing(FailAfter(10));
        shown.emplace_back(LoadPath(*config, path).boxes.at(0), path);
    }
    std::vector<std::string> messages;
    for (auto [box, path] : shown) {
        const std::size_t at = box.find(path);
        if (at != std::string::npos) {
            box.replace(at, path.size(), "%s");
        }
        messages.push_back(std::regex_replace(box, std::regex("(line|col) [0-9]+"), "$1 %d"));
    }
    return messages;
}

TEST(ManPage, DocumentsEveryReaderBoxWordForWord) {
    const std::string page = PageSource();
    for (const std::string& message : ReaderMessages()) {
        EXPECT_NE(page.find(".B \"" + message + "\"\n"), std::string::npos)
            << "not documented: " << message;
    }
}

} // namespace
