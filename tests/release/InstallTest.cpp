// What `cmake --install` puts in place from this build folder, and the
// Debian package cpack makes of it: the program, its desktop entry and
// AppStream file, its icons where an icon theme looks for them, the manual
// page, the changelog, the copyright file and the example MIB files.
#include "res/Icon.h"
#include "tests/release/PackageBuild.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kMetainfo = "share/metainfo/example.c_seed_26277a00.agentmon.metainfo.xml";

// Relative to the prefix, so one list serves both the installed tree and the package's /usr. It is
// compared for equality: a newly installed file needs a line here, and a dropped one must leave.
// It must stay below kMetainfo, because objects at this scope are initialised in the order they
// are defined.
const std::set<std::string> kInstalled = {
    "bin/agentmon",
    "share/applications/agentmon.desktop",
    "share/doc/agentmon/changelog.gz",
    "share/doc/agentmon/copyright",
    "share/doc/agentmon/examples/demo.csv",
    "share/doc/agentmon/examples/worked.csv",
    "share/icons/hicolor/16x16/apps/agentmon.png",
    "share/icons/hicolor/32x32/apps/agentmon.png",
    "share/icons/hicolor/scalable/apps/agentmon.svg",
    "share/man/man1/agentmon.1.gz",
    kMetainfo,
};

// Paths come back relative to `root`, so trees in different places compare equal:
// root/bin/agentmon gives "bin/agentmon". Directories are left out, so an empty one goes
// unnoticed. A root that does not exist makes the iterator throw, which fails the calling test.
std::set<std::string> FilesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.insert(fs::relative(entry.path(), root).string());
        }
    }
    return files;
}

// The texts of the tests' and benchmarks' hooks that a program holds; the
// installed one must hold none (they live in test and benchmark builds only).
std::vector<std::string> HookTextsIn(const std::string& program) {
    const std::string bytes = kit::ReadFile(program);
    std::vector<std::string> found;
    for (const char* text : {"AGENTMON_TEST_BUILD", "REFUSED to send a packet",
                             "AGENTMON_BENCH_SHOWN", "agentmon-shown"}) {
        // The search runs over the whole std::string, so NUL bytes in the binary do not end it
        // early.
        if (bytes.find(text) != std::string::npos) {
            found.emplace_back(text);
        }
    }
    return found;
}

// The fields of each paragraph of a Debian copyright file, continuation lines
// joined to their field with line feeds.
std::vector<std::map<std::string, std::string>> Dep5Paragraphs(const std::string& text) {
    // Starts with one empty paragraph, so that the lines before the first blank line have a place
    // to go. Each blank line adds another, even when two follow each other.
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    std::istringstream in(text);
    std::string line;
    // The field that a continuation line extends. Map elements stay where they are as further keys
    // come in, so the pointer holds for the whole paragraph.
    std::string* last = nullptr;
    while (std::getline(in, line)) {
        if (line.empty()) {
            paragraphs.emplace_back();
            // Without this, an indented line after a blank one would be added to a field of the
            // paragraph before.
            last = nullptr;
        } else if (line[0] == ' ' && last != nullptr) {
            *last += "\n" + line.substr(1);
        } else if (const auto colon = line.find(": "); colon != std::string::npos) {
            // Continuations are tested for first, so an indented line with ": " in it stays text.
            // "License: X" followed by " some text" gives License the value "X\nsome text"; only
            // one leading blank is taken off. A line that is neither a continuation nor has ": "
            // is passed over.
            last = &paragraphs.back()[line.substr(0, colon)];
            *last = line.substr(colon + 2);
        }
    }
    return paragraphs;
}

// `command -v` is built into the shell, hence sh. The name is pasted into the command line, so it
// must be a plain word.
bool HaveProgram(const char* name) {
    return kit::RunProgram({"sh", "-c", std::string("command -v ") + name}).status == 0;
}

// Every pixel as ARGB, transparent ones as 0, so that images compare by value.
std::vector<QRgb> Pixels(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Row by row in one flat list, which keeps no width: a caller must compare the dimensions
    // itself.
    std::vector<QRgb> pixels;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            // A fully transparent pixel may still carry a colour that nobody sees: 0x00FFFFFF and
            // 0x00000000 both become 0 here.
            pixels.push_back(qAlpha(p) == 0 ? 0 : p);
        }
    }
    return pixels;
}

QImage IconImageOfSize(int size) {
    for (const IconImage& image : AgentmonMainIconImages()) {
        if (image.width == size) {
            return QImage(image.xpm);
        }
    }
    // A null image has size 0x0 and no pixels, so a missing size fails the callers' comparisons.
    return {};
}

class Install : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_prefix = new TempDir;
        // The status is only kept here; SetUp asserts it, so that every test of the suite reports
        // a failed install.
        s_status = kit::RunProgram({AGENTMON_CMAKE, "--install", AGENTMON_BUILD_DIR, "--prefix",
                                    s_prefix->Path()},
                                   {}, std::chrono::seconds(60))
                       .status;
    }
    static void TearDownTestSuite() {
        delete s_prefix;
        s_prefix = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test looks into a
    // half-filled prefix.
    void SetUp() override { ASSERT_EQ(s_status, 0) << "cmake --install failed"; }

    static std::string Path(const std::string& relative) {
        return s_prefix->Path() + "/" + relative;
    }

    // A pointer, so that the folder is made and removed with the suite and not at program start
    // and exit.
    static TempDir* s_prefix;
    static int s_status;
};

TempDir* Install::s_prefix = nullptr;
// Not 0 until the install has run, so SetUp cannot pass by default.
int Install::s_status = -1;

TEST_F(Install, PutsEachFileWhereADesktopLooksAndNothingElse) {
    EXPECT_EQ(FilesUnder(s_prefix->Path()), kInstalled);
    const fs::perms program = fs::status(Path("bin/agentmon")).permissions();
    EXPECT_NE(program & fs::perms::others_exec, fs::perms::none);
    for (const std::string& file : kInstalled) {
        SCOPED_TRACE(file);
        // file_size throws for a missing file and ends the test there; the comparison of the sets
        // above has by then reported what is missing.
        EXPECT_GT(fs::file_size(Path(file)), 0u);
        EXPECT_NE(fs::status(Path(file)).permissions() & fs::perms::others_read, fs::perms::none);
    }
}

TEST_F(Install, InstalledProgramRunsFromThePrefix) {
    const kit::Ran ran = kit::RunProgram({Path("bin/agentmon"), "--version"});
    ASSERT_EQ(ran.status, 0);
    const std::string& out = ran.out;
    EXPECT_NE(out.find(AGENTMON_VERSION), std::string::npos) << out;
}

TEST_F(Install, InstalledProgramHasNoHookOfTheTestsOrBenchmarks) {
    EXPECT_EQ(HookTextsIn(Path("bin/agentmon")), std::vector<std::string>{});
}

// The machine-readable form Debian asks for: the whole program under
// GPL-3.0-or-later, that licence's text, and the Qt libraries named.
TEST_F(Install, CopyrightFileGivesTheLicenceAsDebianReadsIt) {
    const std::string text = kit::ReadFile(Path("share/doc/agentmon/copyright"));
    EXPECT_EQ(text, kit::ReadFile(AGENTMON_SOURCE_DIR "/docs/copyright"));
    const auto paragraphs = Dep5Paragraphs(text);
    ASSERT_GE(paragraphs.size(), 3u);
    // A copy, because operator[] adds absent keys and so needs a map that is not const. An absent
    // field then reads as "" and fails its check.
    auto header = paragraphs[0];
    EXPECT_EQ(header["Format"],
              "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(header["Upstream-Name"], "agentmon");
    EXPECT_NE(header["Comment"].find("Qt 6"), std::string::npos) << header["Comment"];
    EXPECT_NE(header["Comment"].find("Qt Charts"), std::string::npos) << header["Comment"];
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> licence;
    for (const auto& paragraph : paragraphs) {
        // The paragraph for all files has Files "*"; a licence's full text stands in a paragraph
        // with License but no Files. The last match of each kind is kept.
        if (paragraph.count("Files") != 0 && paragraph.at("Files") == "*") {
            files = paragraph;
        } else if (paragraph.count("License") != 0 && paragraph.count("Files") == 0) {
            licence = paragraph;
        }
    }
    EXPECT_EQ(files["License"], "GPL-3.0-or-later");
    EXPECT_FALSE(files["Copyright"].empty());
    const std::string& body = licence["License"];
    // The field's first line is the licence's short name and the text follows it. With no line
    // feed, substr takes the whole value.
    EXPECT_EQ(body.substr(0, body.find('\n')), "GPL-3.0-or-later");
    for (const char* part : {"either version 3 of the License, or (at your option)\nany later",
                             "\"/usr/share/common-licenses/GPL-3\""}) {
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
    }
}

TEST_F(Install, ThemeIconsShowTheDialogsOwnPixels) {
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const QImage installed(
            QString::fromStdString(Path("share/icons/hicolor/" + dir + "/apps/agentmon.png")));
        // An image that could not be loaded has width 0, so the test stops here before any pixels
        // are compared.
        ASSERT_EQ(installed.width(), size);
        ASSERT_EQ(installed.height(), size);
        EXPECT_EQ(Pixels(installed), Pixels(IconImageOfSize(size)));
    }
}

// Drawn at 32 pixels, the scalable icon has the 32-pixel image's bands row
// for row, each letter in its colour where the image has it, and nothing else.
TEST_F(Install, ScalableIconFollowsTheSameDesign) {
    if (!HaveProgram("rsvg-convert")) {
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    }
    TempDir out;
    const std::string png = out.Path() + "/icon.png";
    ASSERT_EQ(kit::RunProgram({"rsvg-convert", "-w", "32", "-h", "32", "-o", png,
                               Path("share/icons/hicolor/scalable/apps/agentmon.svg")})
                  .status,
              0);
    const QImage drawn = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_ARGB32);
    const QImage design = IconImageOfSize(32).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), design.size());
    struct Letter {
        const char* name;
        // Both ends included; the four ranges cover columns 0 to 31 without gap or overlap.
        int first, last; // columns
        QRgb colour;
    };
    const Letter letters[] = {{"S", 0, 7, qRgb(255, 0, 0)},
                              {"N", 8, 15, qRgb(255, 255, 0)},
                              {"M", 16, 24, qRgb(0, 255, 0)},
                              {"P", 25, 31, qRgb(255, 0, 255)}};
    for (int y = 0; y < 32; ++y) {
        // The leftmost pixel decides for the whole row: if the design draws it, the row is a band
        // and must match exactly, alpha included.
        const bool band = qAlpha(design.pixel(0, y)) != 0;
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const QRgb got = drawn.pixel(x, y);
            if (band) {
                EXPECT_EQ(got, design.pixel(x, y));
                continue;
            }
            if (qAlpha(got) == 0) {
                // An empty pixel is allowed in this pass; whether enough of each letter is drawn
                // is counted below.
                continue;
            }
            const Letter* letter = nullptr;
            for (const Letter& l : letters) {
                // Keeps an earlier match when this range does not hold x: column 20 passes S and
                // N, takes M, and P leaves it at M.
                letter = x >= l.first && x <= l.last ? &l : letter;
            }
            ASSERT_NE(letter, nullptr);
            // Smoothed edges are partly transparent, so alpha is forced to full and only the
            // colour is compared: 0x80FF0000 becomes 0xFFFF0000, the red of S.
            EXPECT_EQ(got | 0xFF000000u, letter->colour) << letter->name;
        }
    }
    for (const Letter& l : letters) {
        SCOPED_TRACE(l.name);
        int inDesign = 0;
        int covered = 0;
        for (int y = 0; y < 19; ++y) {
            for (int x = l.first; x <= l.last; ++x) {
                if (qAlpha(design.pixel(x, y)) != 0) {
                    ++inDesign;
                    // A pixel counts as covered from alpha 128 of 255, about half.
                    covered += qAlpha(drawn.pixel(x, y)) >= 128 ? 1 : 0;
                }
            }
        }
        // At least three quarters, in whole numbers: of 40 design pixels, 30 pass (120 >= 120) and
        // 29 do not (116).
        EXPECT_GE(covered * 4, inDesign * 3) << covered << " of " << inDesign << " pixels";
    }
}

TEST_F(Install, DesktopEntryStartsTheInstalledProgramWithItsIcon) {
    std::map<std::string, std::string> keys;
    std::istringstream entry(kit::ReadFile(Path("share/applications/agentmon.desktop")));
    std::string line;
    std::getline(entry, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(entry, line)) {
        const auto eq = line.find('=');
        // Finding '=' means the line is not empty, so line[0] exists. The first '=' splits, so a
        // value may contain more of them.
        if (eq != std::string::npos && line[0] != '#') {
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], "agentmon");
    EXPECT_TRUE(fs::exists(Path("bin/" + keys["Exec"])));
    EXPECT_EQ(keys["Icon"], "agentmon");
    EXPECT_TRUE(fs::exists(Path("share/icons/hicolor/scalable/apps/" + keys["Icon"] + ".svg")));
    // The dialog's title, without the caption's trailing blank, which a menu
    // would show as a gap.
    EXPECT_EQ(keys["Name"], "Tarvik VELMAR SNMP Protocol test");
    EXPECT_EQ(keys["Terminal"], "false");
    // A menu search for the program's name or for what it does finds it.
    std::set<std::string> keywords;
    std::istringstream list(keys["Keywords"]);
    // A closing ';' adds no empty word: "trap;agent;" gives "trap" and "agent".
    for (std::string word; std::getline(list, word, ';');) {
        keywords.insert(word);
    }
    for (const char* word : {"agentmon", "SNMP", "trap", "agent", "monitor"}) {
        EXPECT_EQ(keywords.count(word), 1u) << word << " in " << keys["Keywords"];
    }
    if (HaveProgram("desktop-file-validate")) {
        const kit::Ran valid =
            kit::RunProgram({"desktop-file-validate", Path("share/applications/agentmon.desktop")});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        // Remarks that leave the exit status at 0 fail the test too.
        EXPECT_EQ(valid.out + valid.err, "");
    }
}

// The page as written, its footer naming the project's version.
TEST_F(Install, ManualPageIsThePageCompressedWithTheVersion) {
    // Compared unpacked, because gzip's bytes also depend on the compression level and header.
    const kit::Ran page = kit::RunProgram({"gzip", "-dc", Path("share/man/man1/agentmon.1.gz")});
    ASSERT_EQ(page.status, 0);
    std::string source = kit::ReadFile(AGENTMON_SOURCE_DIR "/docs/agentmon.1");
    // The leading line feed ties the match to the start of a line. The source page carries no
    // version; the replacement below adds it, in quotes so that name and version stay one argument
    // of .TH.
    const std::string title = "\n.TH AGENTMON 1 2024 agentmon ";
    const std::size_t at = source.find(title);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, title.size(), "\n.TH AGENTMON 1 2024 \"agentmon " AGENTMON_VERSION "\" ");
    EXPECT_EQ(page.out, source);
}

// Debian's changelog of a native package, its newest entry the project's version.
TEST_F(Install, ChangelogIsDebiansWithTheVersion) {
    const kit::Ran text = kit::RunProgram({"gzip", "-dc", Path("share/doc/agentmon/changelog.gz")});
    ASSERT_EQ(text.status, 0);
    // rfind from position 0 is a starts-with test: the newest entry must open the file.
    EXPECT_EQ(text.out.rfind("agentmon (" AGENTMON_VERSION ") ", 0), 0u) << text.out;
    if (!HaveProgram("dpkg-parsechangelog")) {
        GTEST_SKIP() << "dpkg-parsechangelog (dpkg-dev) is not installed";
    }
    TempDir dir;
    const std::string plain = dir.Path() + "/changelog";
    // The temporary stream is closed at the end of this statement, so the parser below reads a
    // complete file.
    std::ofstream(plain) << text.out;
    const kit::Ran parsed = kit::RunProgram({"dpkg-parsechangelog", "-l", plain, "-S", "Version"});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, AGENTMON_VERSION "\n");
    EXPECT_EQ(parsed.err, "");
}

// A software centre reads the AppStream file: valid, named for the desktop
// entry it launches, with the version and captioned screenshots.
TEST_F(Install, AppStreamFileIsValidAndNamesTheEntryAndScreenshots) {
    const std::string text = kit::ReadFile(Path(kMetainfo));
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">agentmon.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(text.find("<release version=\"" AGENTMON_VERSION "\""), std::string::npos);
    std::size_t screenshots = 0;
    for (std::size_t at = text.find("<screenshot"); at != std::string::npos;
         at = text.find("<screenshot", at + 1)) {
        const std::size_t end = text.find("</screenshot>", at);
        ASSERT_NE(end, std::string::npos);
        const std::string one = text.substr(at, end - at);
        // The search text also matches the enclosing <screenshots> element, which is no picture
        // and is not counted.
        if (one.rfind("<screenshots", 0) == 0) {
            continue;
        }
        ++screenshots;
        EXPECT_NE(one.find("<caption>"), std::string::npos) << one;
        // Each image is one of the pictures the docs keep.
        const std::size_t image = one.find("<image>");
        ASSERT_NE(image, std::string::npos) << one;
        const std::size_t close = one.find("</image>", image);
        // 7 is the length of "<image>", so the tag must stand without attributes.
        const std::string url = one.substr(image + 7, close - image - 7);
        // What follows the last '/'; with no '/' at all, npos + 1 is 0 and the whole text is
        // taken.
        const std::string file = url.substr(url.rfind('/') + 1);
        EXPECT_TRUE(fs::exists(AGENTMON_SOURCE_DIR "/docs/" + file)) << url;
    }
    EXPECT_GE(screenshots, 1u);
    if (!HaveProgram("appstreamcli")) {
        GTEST_SKIP() << "appstreamcli (appstream) is not installed";
    }
    // --no-net keeps the validator from fetching the addresses in the file, so the result does not
    // depend on a connection.
    const kit::Ran valid =
        kit::RunProgram({"appstreamcli", "validate", "--no-net", "--pedantic", Path(kMetainfo)});
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
}

// The example MIB files, for --check and --mib, as the source has them.
TEST_F(Install, ExamplesAreTheSourcesMibFiles) {
    for (const char* name : {"demo.csv", "worked.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kit::ReadFile(Path(std::string("share/doc/agentmon/examples/") + name)),
                  kit::ReadFile(std::string(AGENTMON_SOURCE_DIR "/examples/") + name));
    }
}

// cpack in this build folder: the package holds the installed files under
// /usr and depends on the Debian packages of the libraries the program links.
TEST(Package, DebHoldsTheInstalledFilesAndNamesTheirLibrariesPackages) {
    if (!release::HaveDebTools()) {
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed";
    }
    TempDir out;
    const std::string deb = release::BuildPackage(out.Path());
    ASSERT_FALSE(deb.empty());
    // Asked for several fields, dpkg-deb prints each as "Name: value"; for a single field it would
    // print the bare value.
    const kit::Ran fields =
        kit::RunProgram({"dpkg-deb", "-f", deb, "Package", "Version", "Depends"});
    ASSERT_EQ(fields.status, 0);
    const std::string& field = fields.out;
    EXPECT_NE(field.find("Package: agentmon\n"), std::string::npos) << field;
    EXPECT_NE(field.find("Version: " AGENTMON_VERSION "\n"), std::string::npos) << field;
    for (const char* library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6"}) {
        // Only part of the text is matched, as a dependency usually carries a version bound and
        // the package name may have a suffix.
        EXPECT_NE(field.find(library), std::string::npos) << library << " in " << field;
    }
    const std::string root = out.Path() + "/root";
    // -x only unpacks: no script of the package runs and nothing is registered with dpkg.
    ASSERT_EQ(kit::RunProgram({"dpkg-deb", "-x", deb, root}).status, 0);
    EXPECT_EQ(FilesUnder(root + "/usr"), kInstalled);
    EXPECT_EQ(kit::ReadFile(root + "/usr/share/doc/agentmon/copyright"),
              kit::ReadFile(AGENTMON_SOURCE_DIR "/docs/copyright"));
    EXPECT_EQ(HookTextsIn(root + "/usr/bin/agentmon"), std::vector<std::string>{});
    const kit::Ran ran = kit::RunProgram({root + "/usr/bin/agentmon", "--version"});
    EXPECT_EQ(ran.status, 0);
    const std::string& version = ran.out;
    EXPECT_NE(version.find(AGENTMON_VERSION), std::string::npos) << version;
    // What Debian's own check of a package calls an error; the tags it
    // reports are printed for a look.
    if (HaveProgram("lintian")) {
        // A display limit of 0 means no limit, so repeated tags are all printed.
        const kit::Ran lintian =
            kit::RunProgram({"lintian", "--fail-on", "error", "--tag-display-limit", "0", deb}, {},
                            std::chrono::seconds(120));
        EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
        EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
        std::printf("lintian:\n%s", lintian.out.c_str());
    }
}

} // namespace
