// Linked into every test program (agentmon_add_test), so that a run outside
// ctest is a test build too and can never send a packet off this machine.
#include <cstdlib>

namespace {

const bool g_loopbackOnly = [] {
    setenv("AGENTMON_TEST_BUILD", "1", 0);
    return true;
}();

} // namespace
