// Child processes (snmpd, snmptrap, ...) for the interop tests, with bounded
// waits, and the loopback bits they need.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace winsnmp::test {

class Process {
public:
    // Starts argv[0] from PATH with `env` added to ours; output goes to `log`.
    // pid() is 0 when the start failed.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& log = "/dev/null");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, or -1 when it had not ended in time (it is killed then).
    int wait(std::chrono::milliseconds limit);
    void stop(); // SIGTERM, then SIGKILL after a second

private:
    pid_t pid_ = 0;
};

// Runs to its end; -1 when it did not end within `limit`.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        std::chrono::milliseconds limit = std::chrono::seconds(20));

// A UDP port on 127.0.0.1 that was free a moment ago (bound to port 0).
std::uint16_t freeUdpPort();

// A fresh directory under $TMPDIR (or /tmp); removed by removeTree.
std::string makeTempDir();
void removeTree(const std::string& path);

} // namespace winsnmp::test
