/*
 * Starts child programs with fork and execve and sees them to their end. The constructor prepares
 * arguments, environment and descriptors before the fork; afterwards m_pid is the one piece of
 * state, non-zero while a child is still to be reaped. Wait does the reaping and clears it, and
 * Stop, Kill and WaitUntilReady all go through Wait. RunProgram puts a Process in an inner block,
 * so that the child has been stopped before its output files are read.
 */
#include "tests/support/Process.h"

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace kit {

namespace {

std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// This process's environment with `overrides` set over it.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Names are compared whole, so an override of PATH leaves PATHEXT alone.
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) {
            return NameOf(o) == NameOf(entry);
        });
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    // The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
    // unchanged until execve has used them.
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// The program's full path, looked up in PATH as a shell would.
std::string Resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    // An empty entry means the current folder. The <= lets a trailing colon count as one: with
    // "/bin:" the second round starts at 5, the length, and tries "./" plus the program.
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::string candidate =
            (to > from ? dirs.substr(from, to - from) : std::string(".")) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = to + 1;
    }
    return program;
}

int OpenForWriting(const std::string& path) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

} // namespace

Process::Process(const std::vector<std::string>& argv, const Launch& launch) {
    if (argv.empty()) {
        return;
    }
    // All that allocates happens before the fork, since another thread may hold the heap's lock at
    // that moment and the child's copy would never be released.
    std::vector<std::string> env = Environment(launch.env);
    std::vector<std::string> args = argv;
    const std::string program = Resolve(args[0]);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = OpenForWriting(launch.out);
    // One file for both streams is opened once and duplicated: the two share a file offset, so
    // neither overwrites the other's output.
    const int err =
        !launch.err.empty() && launch.err == launch.out ? ::dup(out) : OpenForWriting(launch.err);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid shows that case.
        if (::getppid() != parent || in < 0 || out < 0 || err < 0) {
            ::_exit(127);
        }
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(program.c_str(), argp.data(), envp.data());
        ::_exit(127);
    }
    for (const int fd : {in, out, err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A failed fork leaves 0. A program that cannot be executed still has a pid here, and Wait
    // reports 127 for it.
    m_pid = pid > 0 ? pid : 0;
}

Process::~Process() {
    Stop();
}

int Process::Wait(std::chrono::milliseconds limit) {
    if (m_pid <= 0) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Once reaped, the pid may be given to another process, so it is forgotten before
            // anything can signal it. The status is thus handed out once; a later Wait returns -1.
            m_pid = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) {
            m_pid = 0;
            return -1;
        }
        // Tested after waitpid, so a limit of 0 still asks once.
        if (std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Process::Stop() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    // -1 can also mean that waitpid failed, but then m_pid is already 0 and Kill does nothing.
    if (Wait(std::chrono::seconds(5)) == -1) {
        Kill();
    }
}

void Process::Kill() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    // Reaps the killed child, which would otherwise stay a zombie.
    Wait(std::chrono::seconds(5));
}

bool WaitUntilReady(Process& process, const std::function<bool()>& ready,
                    std::chrono::milliseconds limit, std::chrono::milliseconds step) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (process.Running() && std::chrono::steady_clock::now() < end) {
        if (ready()) {
            return true;
        }
        // A zero limit makes this a poll; it also reaps a child that has ended, so its exit status
        // is not available to the caller afterwards.
        if (process.Wait(std::chrono::milliseconds(0)) != -1) { // it gave up
            return false;
        }
        std::this_thread::sleep_for(step);
    }
    return false;
}

Ran RunProgram(const std::vector<std::string>& argv, const Launch& launch,
               std::chrono::milliseconds limit) {
    TempDir dir;
    Launch how = launch;
    if (how.out.empty()) {
        how.out = dir.Path() + "/out";
    }
    if (how.err.empty()) {
        how.err = dir.Path() + "/err";
    }
    Ran ran;
    {
        Process process(argv, how);
        ran.status = process.Wait(limit);
    } // stopped here when it ran over
    // Asks `launch`, not `how`, whose paths are filled in by now: a file the caller named is left
    // for the caller to read.
    if (launch.out.empty()) {
        ran.out = ReadFile(how.out);
    }
    if (launch.err.empty()) {
        ran.err = ReadFile(how.err);
    }
    return ran;
}

} // namespace kit
