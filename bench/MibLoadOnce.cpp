// mib_load_once load|read COUNT: loads the benchmark MIB file COUNT times, or
// reads its bytes COUNT times, for callgrind's --toggle-collect to count the
// instructions of CMibConfig::Load or ReadFileBytes alone.
#include "bench/MibBenchFile.h"
#include "mib/MibConfig.h"
#include "platform/base/AfxMessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "load") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fputs("usage: mib_load_once load|read COUNT\n", stderr);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    const MibBenchFile file;
    auto config = std::make_unique<CMibConfig>();
    int boxes = 0;
    SetMessageBoxPresenter([&](const char*, UINT) {
        ++boxes;
        return IDOK;
    });
    const bool load = std::strcmp(argv[1], "load") == 0;
    for (long i = 0; i < count; ++i) {
        if (load) {
            config->Load(file.Path().c_str());
        } else if (ReadFileBytes(file.Path().c_str()) < 0) {
            return 1;
        }
    }
    if (load && (boxes != 0 || config->GetItemCount() != 99 || config->GetTrapCount() != 99)) {
        std::fputs("mib_load_once: the file did not load as 99 GET and 99 TRAP records\n", stderr);
        return 1;
    }
    std::printf("%s %ld time(s), %zu bytes\n", argv[1], count, MibBenchFileBytes().size());
    return 0;
}
