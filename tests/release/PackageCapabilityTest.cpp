// The package's install script: on configure it gives the installed program
// the capability to bind ports below 1024 (cap_net_bind_service) and nothing
// else, so that a user receives traps on port 162 without root; where setcap
// is missing or fails it says so and the installation still succeeds. The
// script runs here against the package unpacked into a throw-away folder
// (DPKG_ROOT, as dpkg gives it to scripts for an installation elsewhere).
#include "tests/release/PackageBuild.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool Have(const char* name) {
    return kit::RunProgram({"sh", "-c", std::string("command -v ") + name}).status == 0;
}

// The file capabilities of `path` as getcap shows them ("" for none).
std::string Capabilities(const std::string& path) {
    const kit::Ran ran = kit::RunProgram({"getcap", path});
    if (ran.status != 0) {
        return "getcap failed";
    }
    const std::string& out = ran.out;
    const auto space = out.find(' ');
    return space == std::string::npos ? "" : out.substr(space + 1);
}

// Runs the package's postinst as dpkg does, for the package unpacked in
// `root`, with `path` as PATH; its output goes to `said`.
int Postinst(const std::string& script, const std::string& root, const std::string& action,
             std::string* said, const std::string& path = "/usr/sbin:/usr/bin:/sbin:/bin") {
    const kit::Ran ran =
        kit::RunProgram({"/usr/bin/env", "PATH=" + path, "DPKG_ROOT=" + root, "/bin/sh", "-c",
                         "exec \"$0\" \"$1\" 2>&1", script, action});
    *said = ran.out;
    return ran.status;
}

// One package, built once (cpack takes seconds), and every case of its script.
TEST(PackageScript, ConfigureGrantsBindingLowPortsAndNothingElse) {
    if (!release::HaveDebTools()) {
        GTEST_SKIP() << "dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed";
    }
    TempDir dir;
    const std::string deb = release::BuildPackage(dir.Path());
    ASSERT_FALSE(deb.empty());
    const kit::Ran field = kit::RunProgram({"dpkg-deb", "-f", deb, "Recommends"});
    ASSERT_EQ(field.status, 0);
    EXPECT_EQ(field.out, "libcap2-bin\n");
    const std::string script = dir.Path() + "/control/postinst";
    ASSERT_EQ(kit::RunProgram({"dpkg-deb", "-e", deb, dir.Path() + "/control"}).status, 0);
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::mask, fs::perms(0755));
    const std::string root = dir.Path() + "/root";
    ASSERT_EQ(kit::RunProgram({"dpkg-deb", "-x", deb, root}).status, 0);
    const std::string program = root + "/usr/bin/agentmon";
    const bool canLook = Have("getcap");

    for (const char* action : {"abort-upgrade", "abort-remove", "abort-deconfigure"}) {
        SCOPED_TRACE(action);
        std::string said;
        EXPECT_EQ(Postinst(script, root, action, &said), 0) << said;
        EXPECT_EQ(said, "");
        if (canLook) {
            EXPECT_EQ(Capabilities(program), "");
        }
    }
    {
        SCOPED_TRACE("configure without setcap");
        const std::string empty = dir.Path() + "/no-tools";
        fs::create_directory(empty);
        std::string said;
        EXPECT_EQ(Postinst(script, root, "configure", &said, empty), 0);
        EXPECT_NE(said.find("setcap (libcap2-bin) is missing"), std::string::npos) << said;
        EXPECT_NE(said.find("--trap-port N"), std::string::npos) << said;
    }
    if (geteuid() != 0 || !Have("setcap") || !canLook) {
        GTEST_SKIP() << "setting the capability needs root and setcap/getcap (libcap2-bin)";
    }
    std::string said;
    ASSERT_EQ(Postinst(script, root, "configure", &said), 0) << said;
    if (said.find("could not give") != std::string::npos) {
        GTEST_SKIP() << "this file system keeps no file capabilities: " << said;
    }
    EXPECT_EQ(said, "");
    EXPECT_EQ(Capabilities(program), "cap_net_bind_service=ep\n");
}

} // namespace
