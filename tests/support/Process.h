// The programs the tests start: net-snmp's tools, the program itself,
// scripts, cmake. A child gets /dev/null as its standard input, never
// outlives the test process (it is killed when that dies), and inherits its
// environment, whose HOME and XDG folders point into the test's own
// temporary folder (TestBuild.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// How a child is started.
struct Launch {
    std::vector<std::string> env; // NAME=value, set over this process's environment
    std::string out;              // a file for its standard output
    std::string err;              // a file for its standard error (may be `out`)
};

class Process {
public:
    // Starts argv[0], looked up in PATH; output without a file goes to
    // /dev/null. Pid() is 0 when it could not start.
    explicit Process(const std::vector<std::string>& argv, const Launch& launch = {});
    ~Process(); // Stop()
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0; }
    // Its exit status (128 + the signal's number when a signal ended it) once
    // it has ended within `limit`; -1 while it still runs, or when it never ran.
    int Wait(std::chrono::milliseconds limit);
    void Stop(); // SIGTERM, then SIGKILL after five seconds
    void Kill(); // SIGKILL at once, as a crash would

private:
    pid_t m_pid = 0;
};

// What a program run to its end left.
struct Ran {
    int status = -1; // -1: it could not start, or was stopped after the limit
    std::string out;
    std::string err;
};

// Waits until `ready` holds (asked every `step`), at most `limit`: false
// when the process ended first or the time ran out. For a peer that takes a
// moment to listen.
bool WaitUntilReady(Process& process, const std::function<bool()>& ready,
                    std::chrono::milliseconds limit, std::chrono::milliseconds step);

// Runs a program to its end, at most `limit`. Its standard output and error
// are kept in Ran, unless `launch` names a file for them.
Ran RunProgram(const std::vector<std::string>& argv, const Launch& launch = {},
               std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace kit
