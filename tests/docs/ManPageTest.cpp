// The manual page: groff renders it without a warning, and it documents every
// option of the usage text and every box the MIB reader can show, word for word.
#include "app/Options.h"
#include "tests/support/MibLoad.h"
#include "tests/support/MibSamples.h"
#include "tests/support/ReadFaults.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

const std::string kPage = AGENTMON_MAN_PAGE;

struct ShellRun {
    int status = -1;
    std::string output;
};

// Only standard output reaches the pipe; a caller that wants the error stream too writes 2>&1 into
// the command. The status stays -1 if the pipe can't be opened or a signal ends the command.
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
    // pclose gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256, and
    // WEXITSTATUS makes it 1 again.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Have(const char* tool) {
    return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0;
}

// A file that can't be opened gives an empty string, which makes the searches in the tests below
// fail.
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
}

// man picks the output device from the locale: ASCII where none is set (a
// fresh machine, a cron job, env -i), UTF-8 in a desktop session. The page
// renders whole in each, the menus' ellipsis as the device can show it.
TEST(ManPage, RendersWholeInEveryLocale) {
    if (!Have("man")) {
        GTEST_SKIP() << "man (man-db) is not installed";
    }
    struct Case {
        const char* locale; // empty: LANG unset
        const char* ellipsis;
    };
    for (const Case& c : {Case{"", "..."}, Case{"C", "..."}, Case{"C.UTF-8", "…"}}) {
        SCOPED_TRACE(std::string("LANG=") + c.locale);
        const std::string env = std::string("env -i PATH=/usr/bin:/bin MANWIDTH=80 ") +
                                (*c.locale != 0 ? std::string("LANG=") + c.locale + " " : "");
        const ShellRun warnings = Shell(env + "man --warnings -l '" + kPage + "' 2>&1 >/dev/null");
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.output, "");
        const ShellRun page = Shell(env + "man -l '" + kPage + "' 2>/dev/null");
        EXPECT_EQ(page.status, 0);
        EXPECT_NE(page.output.find(std::string("Trap log") + c.ellipsis), std::string::npos)
            << "no \"Trap log" << c.ellipsis << "\" in the page";
    }
}

// The "--name" words of a text.
std::vector<std::string> Options(const std::string& text) {
    std::vector<std::string> options;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        // The word ends at the first character that is neither a lower-case letter nor a dash, so
        // "--a-b=N" gives "--a-b".
        std::size_t end = at + 2;
        while (end < text.size() &&
               (std::islower(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
            ++end;
        }
        options.push_back(text.substr(at, end - at));
        at = end;
    }
    return options;
}

// "line 12" and "col 3" become "line %d" and "col %d".
std::string NumbersAsFormats(std::string text) {
    for (const char* word : {"line ", "col "}) {
        // Only the first "line " and the first "col " of a message are handled.
        const std::size_t at = text.find(word);
        if (at == std::string::npos) {
            continue;
        }
        const std::size_t start = at + std::strlen(word);
        std::size_t end = start;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        text.replace(start, end - start, "%d");
    }
    return text;
}

TEST(ManPage, NamesEveryOptionOfTheUsage) {
    const std::string page = PageSource();
    const std::vector<std::string> options = Options(AppUsageText());
    // Without this an empty list would let the loop below pass with nothing checked.
    EXPECT_FALSE(options.empty());
    for (const std::string& name : options) {
        // In the page source every '-' of an option is written "\-".
        std::string written;
        for (char c : name) {
            written += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_NE(page.find(written), std::string::npos) << name;
    }
}

// The boxes come from the reader itself, with their numbers and path made into
// the %d and %s of the page.
std::vector<std::string> ReaderMessages() {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> shown; // box, path it was about
    // Each input gets a new CMibConfig, so nothing carries over in it from the load before. Only
    // the first box is kept; at(0) throws, failing the test, if there was none.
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
    // The path is replaced before the numbers, so that nothing inside it can be rewritten and
    // spoil the match.
    for (auto [box, path] : shown) {
        const std::size_t at = box.find(path);
        if (at != std::string::npos) {
            box.replace(at, path.size(), "%s");
        }
        messages.push_back(NumbersAsFormats(box));
    }
    return messages;
}

TEST(ManPage, DocumentsEveryReaderBoxWordForWord) {
    const std::string page = PageSource();
    for (const std::string& message : ReaderMessages()) {
        // The quotes and the newline are part of the search, so a message counts only as a whole
        // .B line, not as a piece of a longer one or broken over two lines.
        EXPECT_NE(page.find(".B \"" + message + "\"\n"), std::string::npos)
            << "not documented: " << message;
    }
}

} // namespace
