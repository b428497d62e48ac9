// Reading whole files, and the files of a folder, for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The regular files directly in `folder`, in name order; none when it is missing.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);

} // namespace kit
