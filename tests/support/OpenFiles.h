// Whether this process holds a descriptor on a given file right now.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

inline bool IsOpenInThisProcess(const std::string& path) {
    std::error_code error;
    // The links under /proc/self/fd hold resolved paths, so the given path is resolved before
    // comparing. A path that does not exist counts as not open.
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        // An entry whose link cannot be read is passed over.
        const std::filesystem::path link = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError && link == target) {
            return true;
        }
    }
    return false;
}
