// A private folder for one test's files under TMPDIR (or /tmp), removed with
// everything in it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }

    // Writes `bytes` exactly (binary) to `name` inside the folder; returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
    pid_t m_owner; // the process that made it; a forked child leaves it alone
};

// HOME and the XDG base folders (config, cache, data, state, runtime), made
// inside `folder`, as NAME=value entries: whatever Qt, net-snmp or a program
// keeps for "the user" then lands there.
std::vector<std::string> HomeEnvironment(const std::string& folder);
