/*
 * Reads whole files and lists a folder's files for tests, giving an empty result for an unreadable
 * file or a missing folder.
 */
#include "tests/support/Files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kit {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // The directory iterator promises no order, so sorting keeps results repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace kit
