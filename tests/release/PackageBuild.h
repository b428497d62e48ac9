// The Debian package of this build folder, made with cpack into a folder of
// the test's (it takes seconds: build it once per test).
#pragma once

#include "tests/support/Process.h"

#include <filesystem>
#include <string>

namespace release {

inline bool HaveDebTools() {
    return kit::RunProgram({"sh", "-c", "command -v dpkg-deb && command -v dpkg-shlibdeps"})
               .status == 0;
}

// The .deb's path, empty when cpack failed.
inline std::string BuildPackage(const std::string& folder) {
    if (kit::RunProgram({AGENTMON_CPACK, "--config", AGENTMON_BUILD_DIR "/CPackConfig.cmake", "-G",
                         "DEB", "-B", folder},
                        {}, std::chrono::seconds(120))
            .status != 0) {
        return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".deb") {
            return entry.path().string();
        }
    }
    return {};
}

} // namespace release
