// Linked into every test program (agentmon_add_test and the fuzz targets).
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Nothing a test does may land in the user's home: Qt's file dialog keeps
// its last folder in ~/.config/QtProject.conf, and net-snmp's tools and the
// programs the tests start keep their own files there. So HOME and the XDG
// folders point into a folder of this run, before Qt or anything else has
// read them, and it goes at the end with whatever came into it. A test
// program started by another one (a death test's child, a program under
// test) keeps the folder of the one that started it, which cleans it up.
std::unique_ptr<TempDir> g_home;
const bool g_homeIsOurs = [] {
    const char* inherited = std::getenv("AGENTMON_TEST_HOME");
    std::string folder;
    if (inherited != nullptr && std::filesystem::is_directory(inherited)) {
        folder = inherited;
    } else {
        g_home = std::make_unique<TempDir>();
        folder = g_home->Path();
        setenv("AGENTMON_TEST_HOME", folder.c_str(), 1);
    }
    for (const std::string& entry : HomeEnvironment(folder)) {
        const auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    return true;
}();

} // namespace
