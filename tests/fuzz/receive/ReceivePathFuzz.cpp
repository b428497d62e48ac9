// libFuzzer target for the whole receive path: each input's datagrams go over
// loopback into the real layer and through the real dialog (robust/
// ReceivePath.h says how an input is read and what is checked). The dialog
// must be running when inputs arrive, so libFuzzer is started from inside
// its modal loop: this target has its own main.
#include "tests/robust/ReceivePath.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                   int (*callback)(const std::uint8_t* data, std::size_t size));

namespace {

receive::ReceivePath* g_path = nullptr;

int OneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = g_path->Feed(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "receive path: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sees only the program name; every option is libFuzzer's.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    int status = 0;
    const bool ran =
        receive::ReceivePath::Run(receive::kCommunity, [&](receive::ReceivePath& path) {
            g_path = &path;
            status = LLVMFuzzerRunDriver(&argc, &argv, OneInput);
        });
    if (!ran) {
        std::fprintf(stderr, "receive path: the dialog could not be connected on loopback\n");
        return 2;
    }
    return status;
}
