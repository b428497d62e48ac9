// Linked into a test, this makes the workstation "loopback-host" at 127.0.0.1
// for the whole run, so the dialog's start-up never asks a name server.
#include "tests/fakes/ScriptedResolver.h"

namespace {

fake::ScriptedResolver& LoopbackHost() {
    static fake::ScriptedResolver resolver;
    return resolver;
}

[[maybe_unused]] const bool installed = [] {
    LoopbackHost().hostName = "loopback-host";
    return true;
}();

} // namespace
