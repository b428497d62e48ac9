// libFuzzer target for the error box's formatting (robust/ShowErrorCheck.h
// says how an input is read and what is checked), on one dialog object that
// is never shown, so the column carries from call to call as it does for an
// operator.
#include "res/ResourceModule.h"
#include "tests/robust/ShowErrorCheck.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_showerror";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static CWinApp app; // untitled: the title comes from the string table
    AfxSetResourceModule(&AgentmonResourceModule());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CAgentMonitorDlg dialog;
    static BoxRecorder boxes;
    AgentMonitorDlgTestAccess access(dialog);
    const std::string broken = showerror::Check(access, boxes, data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "ShowError: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
