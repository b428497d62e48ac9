/*
 * Makes a temporary folder that only the process that made it removes, writes test files into it,
 * and lays out home and XDG folders for child programs.
 */
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TempDir::TempDir() : m_owner(::getpid()) {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so the string must be writable. An empty TMPDIR counts as
    // unset.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/agentmon-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // Symbolic links are resolved so that the path matches what the system reports for open files.
    m_path = std::filesystem::canonical(pattern).string();
}

TempDir::~TempDir() {
    if (::getpid() != m_owner) {
        return;
    }
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = m_path + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the stream, so the check below also sees a late write error.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::vector<std::string> HomeEnvironment(const std::string& folder) {
    const std::string home = folder + "/home";
    const std::vector<std::pair<std::string, std::string>> places = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_RUNTIME_DIR", folder + "/runtime"},
    };
    std::vector<std::string> env;
    for (const auto& [name, place] : places) {
        // A folder that cannot be made still gets its entry.
        std::error_code ignored;
        std::filesystem::create_directories(place, ignored);
        env.push_back(name + "=" + place);
    }
    // Qt refuses a runtime folder that others may enter.
    ::chmod((folder + "/runtime").c_str(), 0700);
    return env;
}
