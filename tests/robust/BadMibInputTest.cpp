// MIB files of every bad kind an operator's disk can hold, and files that
// change under the reader. Each trial judges the whole store afterwards; the
// test prints one row per kind with the trials and the ones that went wrong.
#include "tests/robust/LoadJudge.h"
#include "tests/support/BadInputTable.h"
#include "tests/support/ReadFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Setting up a trial must work, or the trial would test nothing.
void Must(bool done, const std::string& what) {
    // ADD_FAILURE records the failure and lets the trial go on, so later lines still run after a
    // failed setup. The errno text fits because callers pass the result of a system call made in
    // the same expression.
    if (!done) {
        ADD_FAILURE() << "cannot " << what << ": " << std::strerror(errno);
    }
}

// Each caller gets a store of its own, so entries left by one trial cannot hide or cause a
// difference in the next. A failed priming is reported but the store is still returned, so the
// pointer is not null.
std::unique_ptr<CMibConfig> PrimedConfig(const TempDir& dir) {
    auto config = std::make_unique<CMibConfig>();
    if (!Prime(*config, dir)) {
        ADD_FAILURE() << "cannot prime the store with the worked example";
    }
    return config;
}

// Loads `bytes` from a file into a primed store and compares with the oracle.
std::string TryBytes(const TempDir& dir, const std::string& bytes, bool choppy = false) {
    auto config = PrimedConfig(dir);
    // The same file name serves each trial, so the bytes of the trial before are replaced.
    const std::string path = dir.Write("trial.csv", bytes);
    // The optional keeps the normal reads unless `choppy` is set. When set, the replacement is
    // alive until this function returns, so it covers the whole load.
    std::optional<ScopedReadFunction> reads;
    if (choppy) {
        reads.emplace(ChoppyReads());
    }
    const Observed seen = LoadObserved(*config, path);
    return JudgeLoaded(*config, seen, ReadMibOracle(bytes));
}

// Puts a NUL at each position of the worked example, once as an extra byte and once in place of
// the byte there, then tries files built around NULs. The oracle reads the same bytes, so no
// expected result is written out here.
kit::BadInputRow NulBytes(const TempDir& dir) {
    kit::BadInputRow row("NUL bytes");
    const std::string& worked = kWorkedExample;
    // The loop includes `at == size()`, which appends the NUL after the last byte. Replacing has
    // no byte to work on there, hence the inner check.
    for (std::size_t at = 0; at <= worked.size(); ++at) {
        std::string inserted = worked;
        inserted.insert(at, 1, '\0');
        // Odd positions are loaded through the choppy reads and even ones through plain reads, so
        // both ways of reading meet NULs without doubling the trials.
        row.Count("NUL inserted at " + std::to_string(at), TryBytes(dir, inserted, at % 2 == 1));
        if (at < worked.size()) {
            std::string replaced = worked;
            replaced[at] = '\0';
            row.Count("byte " + std::to_string(at) + " made NUL", TryBytes(dir, replaced));
        }
    }
    // A NUL after each byte gives "G\0E\0T\0", which is how ASCII text looks when saved as UTF-16
    // little-endian without a byte order mark.
    std::string everyOther;
    for (char c : worked) {
        everyOther += c;
        everyOther += '\0';
    }
    // A string built by count holds the NUL. A plain "\0" literal turned into a std::string would
    // end at its first NUL and be empty.
    const std::string z(1, '\0');
    // The pure NUL files have lengths on both sides of 256, and the others put NULs in the mode,
    // OID, name, number and unit fields and in a comment.
    const std::string files[] = {
        z,
        Repeat('\0', 255),
        Repeat('\0', 256),
        Repeat('\0', 257),
        Repeat('\0', 255) + ",",
        "GET" + z + ",1,a,1,u\n",
        "GET," + z + "," + z + "," + z + "," + z + "\n",
        "TRAP,1.2" + z + ".3,n" + z + "ame\n",
        "GET,1," + Repeat('\0', 127) + ",1," + Repeat('\0', 128) + "\n",
        "GET,1,n," + z + "7,u\n",
        "#" + z + "\n" + worked,
        everyOther,
    };
    for (const std::string& file : files) {
        row.Count("special NUL file of " + std::to_string(file.size()) + " bytes",
                  TryBytes(dir, file));
    }
    return row;
}

constexpr std::size_t kMiB = 1024 * 1024;

// Makes one field or one run of bytes as long as `size` while the rest of the file stays ordinary,
// so a wrong result points at that field. Some of the files end without a line end, where the last
// field has to be finished by the end of the file.
kit::BadInputRow LongLines(const TempDir& dir) {
    kit::BadInputRow row("very long lines (1 and 4 MiB)");
    for (std::size_t size : {kMiB, 4 * kMiB}) {
        const std::string tag = std::to_string(size / kMiB) + " MiB ";
        // The whole array is built before the first load. With ten files of about 4 MiB each, the
        // second pass holds some 40 MiB in the test itself, which is memory of the test and not of
        // the reader.
        const std::pair<const char*, std::string> files[] = {
            {"mode field without a line end", std::string(size, 'x')},
            {"name", "GET,1.2," + std::string(size, 'a') + ",5,u\nTRAP,1,x\n"},
            {"OID", "GET," + std::string(size, '1') + ",n,1,u\n"},
            {"scale", "GET,1.2,n," + std::string(size, '7') + ",u\n"},
            {"unit up to the end", "GET,1.2,n,1," + std::string(size, 'u')},
            {"TRAP name up to the end", kWorkedExample + "TRAP,9," + std::string(size, 'n')},
            {"commas", std::string(size, ',')},
            {"CR bytes", std::string(size, '\r') + kWorkedExample},
            {"NUL bytes", std::string(size, '\0') + "\n"},
            {"0xFF bytes", std::string(size, '\xFF') + "\n" + kWorkedExample},
        };
        for (const auto& [what, file] : files) {
            row.Count(tag + what, TryBytes(dir, file));
        }
    }
    return row;
}

// The comment counterpart of LongLines: the long text should leave no trace in the store, also
// where the comment begins in the middle of an entry and the entry goes on in the next line.
kit::BadInputRow LongCommentLines(const TempDir& dir) {
    kit::BadInputRow row("very long comment lines");
    for (std::size_t size : {kMiB, 4 * kMiB}) {
        const std::string tag = std::to_string(size / kMiB) + " MiB ";
        const std::string c(size, 'c');
        // The NUL and CR case takes half of `size` for each, so its comment is as long as the
        // others.
        const std::pair<const char*, std::string> files[] = {
            {"comment first", "#" + c + "\n" + kWorkedExample},
            {"comment last, no line end", kWorkedExample + "#" + c},
            {"comment inside an OID", "GET,1.2#" + c + "\n.3,n,1,u\n"},
            {"comment after a name", "GET,1.2,name#" + c + "\n,1,u\n"},
            {"commas in a comment", "#" + std::string(size, ',') + "\n" + kWorkedExample},
            {"hashes in a comment", "#" + std::string(size, '#') + "\n" + kWorkedExample},
            {"NUL and CR in a comment", "#" + std::string(size / 2, '\0') +
                                            std::string(size / 2, '\r') + "\n" + kWorkedExample},
        };
        for (const auto& [what, file] : files) {
            row.Count(tag + what, TryBytes(dir, file));
        }
    }
    return row;
}

// Finds the line for `key` in the kernel's status text and returns its number. For "VmHWM:
// 5120 kB" the result is 5120, as stol skips the leading blanks and stops before " kB". It returns
// -1 when the file cannot be read or has no such key.
long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        // rfind with position 0 tests just the start of the line. The colon in `prefix` keeps a
        // key from matching a longer one that begins with the same letters.
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

// Linux gives ru_maxrss in KiB. It is the highest value since the process began and does not fall,
// so it can show growth only above what earlier kinds already used.
long MaxRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 200 MiB of comment lines, then the worked example and a blank line. The
// comment lines are written in 1 MiB blocks, so the test itself stays small too.
kit::BadInputRow HugeCommentFile(const TempDir& dir, long& growthKiB) {
    // Both early returns leave `growthKiB` as the caller set it, so a skipped run passes the
    // memory check with its starting value of 0.
    kit::BadInputRow row("200 MiB of comment lines");
    constexpr std::size_t kBlocks = 200;
    const std::string line = "# a comment line, written again and again to fill the file\r\n";
    // Only whole lines go into a block. The line has 60 bytes, so a block holds 1048576 / 60 =
    // 17476 lines and is 16 bytes short of 1 MiB.
    const std::size_t linesPerBlock = kMiB / line.size();
    struct statvfs space {};
    // f_bavail counts the blocks an unprivileged user may take. Twice the file's size is asked
    // for, 400 MiB, so the trial does not fill the disk for others.
    if (::statvfs(dir.Path().c_str(), &space) != 0 ||
        space.f_bavail * space.f_frsize < 2 * kBlocks * kMiB) {
        row.note = "skipped: less than 400 MiB free in " + dir.Path();
        return row;
    }
    std::string block;
    for (std::size_t i = 0; i < linesPerBlock; ++i) {
        block += line;
    }
    const std::string path = dir.Path() + "/huge.csv";
    auto start = std::chrono::steady_clock::now();
    {
        // The inner block closes the stream at its end, which flushes the last bytes to the file
        // before the load opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out << kWorkedExample << "\r\n";
        if (!out) {
            row.note = "skipped: cannot write " + path;
            return row;
        }
    }
    const double writeSeconds = SecondsSince(start);
    const long commentLines = static_cast<long>(kBlocks * linesPerBlock);
    OracleResult expected = ReadMibOracle(kWorkedExample);
    expected.boxes = {"MODE cann't be empty at line " + std::to_string(commentLines + 8)};

    auto config = PrimedConfig(dir);
    // Writing 5 to clear_refs starts the peak resident size (VmHWM) afresh.
    const bool peakReset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
    // Read after the reset and after the store is primed, so neither the priming nor the writing
    // counts as growth of the load.
    const long rssBefore = StatusKiB("VmRSS");
    const long maxRssBefore = MaxRssKiB();
    start = std::chrono::steady_clock::now();
    const Observed seen = LoadObserved(*config, path);
    const double loadSeconds = SecondsSince(start);
    const long peak = peakReset ? StatusKiB("VmHWM") : MaxRssKiB();
    // Each peak is compared with a start value of its own kind: VmHWM with VmRSS after a reset,
    // otherwise ru_maxrss with its earlier value. Mixing them would count memory that earlier
    // kinds had used.
    growthKiB = peak - (peakReset ? rssBefore : maxRssBefore);
    row.Count("200 MiB file", JudgeLoaded(*config, seen, expected));
    // Removed here and not with the folder at the end, so the kinds that follow have the disk
    // space again.
    std::filesystem::remove(path);

    char note[256];
    std::snprintf(note, sizeof note,
                  "%ld lines; written in %.2f s, loaded in %.2f s (%.0f MiB/s); resident peak "
                  "grew %ld KiB (%s)",
                  commentLines, writeSeconds, loadSeconds,
                  static_cast<double>(kBlocks) / loadSeconds, growthKiB,
                  peakReset ? "VmHWM after clear_refs" : "ru_maxrss");
    row.note = note;
    return row;
}

// Names a folder in several ways: with and without a trailing slash, through a link, as the root,
// as the current folder and inside /proc. Each load must be refused and leave the primed store as
// it was.
kit::BadInputRow Directories(const TempDir& dir) {
    kit::BadInputRow row("a directory");
    std::filesystem::create_directory(dir.Path() + "/dir.csv");
    Must(::symlink(dir.Path().c_str(), (dir.Path() + "/link-to-dir.csv").c_str()) == 0,
         "make a link to a directory");
    for (const std::string& path :
         {dir.Path(), dir.Path() + "/", dir.Path() + "/dir.csv", dir.Path() + "/link-to-dir.csv",
          std::string("/"), std::string("."), std::string("/proc/self")}) {
        auto config = PrimedConfig(dir);
        // The load is an argument of the judge, so it has finished before the judge looks at the
        // store, which is passed by reference.
        row.Count(path, JudgeRefused(*config, LoadObserved(*config, path), path));
    }
    return row;
}

// None of these is a regular file, and some would hold a careless reader for ever: opening a FIFO
// for reading waits for a writer, and /dev/zero and /dev/urandom have no end. /dev/null must be
// refused too, and not loaded as an empty file.
kit::BadInputRow SpecialFiles(const TempDir& dir) {
    kit::BadInputRow row("FIFO, socket, device, dangling link");
    const std::string fifo = dir.Path() + "/fifo.csv";
    Must(::mkfifo(fifo.c_str(), 0600) == 0, "make a FIFO");
    const std::string socketPath = dir.Path() + "/socket.csv";
    // The socket exists just so that bind makes a socket file in the folder; nothing listens on
    // it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    Must(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
         "bind a socket");
    const std::string dangling = dir.Path() + "/dangling.csv";
    Must(::symlink((dir.Path() + "/nothing-here").c_str(), dangling.c_str()) == 0,
         "make a dangling link");
    for (const std::string& path :
         {fifo, socketPath, dangling, std::string("/dev/zero"), std::string("/dev/null"),
          std::string("/dev/urandom"), std::string("/dev/tty")}) {
        auto config = PrimedConfig(dir);
        row.Count(path, JudgeRefused(*config, LoadObserved(*config, path), path));
    }
    ::close(sock);
    return row;
}

// Runs in the process that cannot read `secret`: refused, and `control` beside
// it still loads (so the refusal comes from the file's own permission bits).
std::string UnreadableChecks(const TempDir& dir, const std::string& secret,
                             const std::string& control, const std::string& controlBytes) {
    // Returns an empty text when both checks hold, otherwise which of the two files went wrong and
    // how. It reports by its return value because it may run in a forked child, whose test
    // failures would not reach the parent.
    auto config = PrimedConfig(dir);
    if (std::string verdict = JudgeRefused(*config, LoadObserved(*config, secret), secret);
        !verdict.empty()) {
        return "unreadable file: " + verdict;
    }
    // A second store, so that the control is judged from the primed state whatever the first load
    // did.
    auto second = PrimedConfig(dir);
    if (std::string verdict =
            JudgeLoaded(*second, LoadObserved(*second, control), ReadMibOracle(controlBytes));
        !verdict.empty()) {
        return "readable file beside it: " + verdict;
    }
    return {};
}

// The files of the check, made in `dir` by the process that runs it, so that
// it owns them: the secret one without any permission, the other readable.
std::string UnreadableChecksIn(const TempDir& dir) {
    const std::string secret = dir.Write("secret.csv", "TRAP,6.6.6,secret\n");
    const std::string controlBytes = "GET,1.2,readable,1,u\n";
    const std::string control = dir.Write("control.csv", controlBytes);
    ::chmod(secret.c_str(), 0);
    ::chmod(control.c_str(), 0644);
    if (::access(secret.c_str(), R_OK) == 0) {
        return "SKIP"; // a capability lets this process read it all the same
    }
    return UnreadableChecks(dir, secret, control, controlBytes);
}

// As root the permission bits do not stop a read, so a forked child gives up
// root for the nobody user (65534) first. The child makes everything it reads
// in a folder of its own: root's folder, its parents or root's umask may keep
// that user out of the test's folder.
kit::BadInputRow NoReadPermission(const TempDir& dir) {
    kit::BadInputRow row("no read permission");
    if (::geteuid() != 0) {
        const std::string verdict = UnreadableChecksIn(dir);
        if (verdict == "SKIP") {
            row.note = "skipped: this process reads a file without read permission";
            return row;
        }
        row.Count("as uid " + std::to_string(::geteuid()), verdict);
        return row;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        row.note = "skipped: no pipe";
        return row;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string verdict;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            verdict = "SKIP";
        } else {
            try {
                const TempDir own;
                verdict = UnreadableChecksIn(own);
            } catch (const std::exception& error) {
                verdict = std::string("SKIP: ") + error.what();
            }
        }
        const bool written = ::write(pipeFds[1], verdict.data(), verdict.size()) ==
                             static_cast<ssize_t>(verdict.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        verdict.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        verdict = "the child process ended abnormally";
    }
    if (verdict.rfind("SKIP", 0) == 0) {
        row.note = verdict == "SKIP" ? "skipped: cannot drop root to uid 65534 here"
                                     : "skipped: as uid 65534, " + verdict.substr(6);
        return row;
    }
    row.Count("root dropped to uid 65534 in a child", verdict);
    row.note = "run as root: checked in a forked child after setuid(65534)";
    return row;
}

// Read calls behind CFile, handed out at most `most` bytes each; before call
// `actBefore` (or never) runs `action` with the bytes delivered so far.
struct ReadMoment {
    std::size_t most = 4096;
    // SIZE_MAX stands for a call number that is not reached, so the default runs no action.
    std::size_t actBefore = SIZE_MAX;
    std::function<void(std::size_t delivered)> action;
    std::size_t calls = 0;
    std::size_t delivered = 0;
};

// The pointer is shared between the returned function and the test, so TryChange can ask for the
// bytes delivered so far while the load is still running.
FileReadFunction ReadsWith(std::shared_ptr<ReadMoment> m) {
    return [m](int fd, void* buffer, std::size_t count) -> ssize_t {
        // The count is compared before it is raised, so the first call is number 0. It only grows,
        // so the action runs at most once.
        if (m->calls++ == m->actBefore && m->action) {
            m->action(m->delivered);
        }
        // Asking for fewer bytes than the buffer holds is a legal short read: with `most` at 1, a
        // request for 4096 bytes gives one byte.
        const ssize_t got = ::read(fd, buffer, count < m->most ? count : m->most);
        // The end of the file (0) and an error (-1) add nothing to the count, but both are passed
        // on to the reader.
        if (got > 0) {
            m->delivered += static_cast<std::size_t>(got);
        }
        return got;
    };
}

// A file that changes under the reader: each moment is either a read call (the
// small worked example, read a byte per call) or an open box (a larger file
// whose 256-byte names each show one box and let the load go on).
struct Moment {
    std::string label;
    std::string bytes;
    std::size_t readCall = SIZE_MAX; // act before this read(2) call
    int box = -1;                    // or while this box is open
};

// Gives one moment for each byte of the worked example plus one for the read at its end, then 40
// moments for the larger file, one for each box.
std::vector<Moment> Moments() {
    std::vector<Moment> moments;
    for (std::size_t call = 0; call <= kWorkedExample.size(); ++call) {
        moments.push_back({"before read call " + std::to_string(call), kWorkedExample, call});
    }
    // Each round adds a comment of 1502 bytes and a GET line of about 270. The file comes to some
    // 71000 bytes, many times the 4096 of one read call, so much of it is still unread when the
    // early boxes open.
    std::string boxes;
    const int kBoxes = 40;
    for (int i = 0; i < kBoxes; ++i) {
        boxes += "#" + Repeat('c', 1500) + "\n";
        boxes += "GET,1." + std::to_string(i) + "," + Repeat('n', 256) + "," + std::to_string(i) +
                 ",u\n";
    }
    boxes += "TRAP,1.3.6.1.6.3.1.1.5.1,end\n";
    for (int box = 0; box < kBoxes; ++box) {
        moments.push_back({"in box " + std::to_string(box), boxes, SIZE_MAX, box});
    }
    return moments;
}

// Loads the moment's file into a primed store, runs `change(path, delivered)`
// at the moment, and judges against the oracle reading of `expectedBytes`
// (given the bytes delivered by read(2) when the change happened).
std::string TryChange(const TempDir& dir, const Moment& moment,
                      const std::function<void(const std::string&, std::size_t)>& change,
                      const std::function<std::string(std::size_t)>& expectedBytes) {
    auto config = PrimedConfig(dir);
    const std::string path = dir.Write("changing.csv", moment.bytes);
    auto reads = std::make_shared<ReadMoment>();
    // Empty until the change has run, which also tells a load that ended too early from one that
    // was changed at byte 0.
    std::optional<std::size_t> deliveredAtChange;
    const auto act = [&](std::size_t delivered) {
        deliveredAtChange = delivered;
        change(path, delivered);
    };
    // For a read moment the hook sits in the read function and each call gives one byte, so call
    // number n comes after n bytes. For a box moment the reads keep their 4096 bytes and the box
    // callback below acts.
    if (moment.box < 0) {
        reads->most = 1;
        reads->actBefore = moment.readCall;
        reads->action = act;
    }
    Observed seen;
    {
        // The replaced read function ends with this block, so the judging and the next trial read
        // normally. `seen` is declared outside it to outlive the block.
        ScopedReadFunction scoped(ReadsWith(reads));
        seen = LoadObserved(*config, path, [&](int box) {
            if (box == moment.box) {
                act(reads->delivered);
            }
        });
    }
    if (!deliveredAtChange) {
        // The load ended before that read call: nothing changed under it.
        deliveredAtChange = moment.bytes.size();
    }
    // The expected bytes are asked for after the load, because for a truncation they depend on the
    // cut that `change` chose while it ran.
    return JudgeLoaded(*config, seen, ReadMibOracle(expectedBytes(*deliveredAtChange)));
}

// Renaming over a file or unlinking it takes away the name, while an open descriptor keeps the old
// contents. The result must therefore be that of the original bytes, with nothing of the
// replacement in it.
kit::BadInputRow Replaced(const TempDir& dir) {
    kit::BadInputRow row("replaced (rename over, unlink) while read");
    const std::string other = "TRAP,6.6.6,replacement\nGET,6.6,r,1,u\n";
    for (const Moment& moment : Moments()) {
        const std::string original = moment.bytes;
        const auto same = [&](std::size_t) { return original; };
        row.Count(moment.label + ", renamed over",
                  TryChange(
                      dir, moment,
                      [&](const std::string& path, std::size_t) {
                          // The replacement is written anew each time, since the rename moves it
                          // away.
                          Must(::rename(dir.Write("other.csv", other).c_str(), path.c_str()) == 0,
                               "rename over");
                      },
                      same));
        row.Count(moment.label + ", unlinked", TryChange(
                                                   dir, moment,
                                                   [](const std::string& path, std::size_t) {
                                                       Must(::unlink(path.c_str()) == 0, "unlink");
                                                   },
                                                   same));
    }
    return row;
}

// Truncated to `cut` bytes: the reader ends where the bytes it can still get
// end, which is `cut` or what it had already read in, whichever is more.
kit::BadInputRow Truncated(const TempDir& dir) {
    kit::BadInputRow row("truncated while read");
    for (const Moment& moment : Moments()) {
        const std::size_t size = moment.bytes.size();
        for (int variant = 0; variant < 5; ++variant) {
            // Both lambdas share `cut` by reference: `truncate` sets it during the load and
            // `prefix` reads it afterwards. If the change did not run it stays 0, and the
            // delivered count, then the full size, gives the whole file.
            std::size_t cut = 0;
            const auto truncate = [&](const std::string& path, std::size_t delivered) {
                // With 8192 of 70929 bytes delivered the cuts are 0, 4096, 8192, 9192 and 70928.
                // The first three lie within what was already read and so give the same expected
                // prefix of 8192 bytes; the last two give 9192 and 70928.
                const std::size_t cuts[] = {0, delivered / 2, delivered,
                                            std::min(size, delivered + 1000), size - 1};
                cut = cuts[variant];
                Must(::truncate(path.c_str(), static_cast<off_t>(cut)) == 0, "truncate");
            };
            const auto prefix = [&](std::size_t delivered) {
                return moment.bytes.substr(0, std::max(cut, delivered));
            };
            row.Count(moment.label + ", cut variant " + std::to_string(variant),
                      TryChange(dir, moment, truncate, prefix));
        }
    }
    return row;
}

// Grown: read up to the length the file had when it was opened.
kit::BadInputRow Appended(const TempDir& dir) {
    kit::BadInputRow row("appended to while read");
    for (const Moment& moment : Moments()) {
        const std::string original = moment.bytes;
        row.Count(moment.label, TryChange(
                                    dir, moment,
                                    [](const std::string& path, std::size_t) {
                                        // The stream is a temporary, closed at the end of the
                                        // statement, so the added line is in the file before the
                                        // reader goes on.
                                        std::ofstream(path, std::ios::binary | std::ios::app)
                                            << "GET,7.7,late,1,u\n";
                                    },
                                    [&](std::size_t) { return original; }));
    }
    return row;
}

TEST(BadMibInput, NoKindChangesTheStoreWrongly) {
    TempDir dir;
    long growthKiB = 0;
    std::vector<kit::BadInputRow> rows;
    rows.push_back(NulBytes(dir));
    rows.push_back(LongLines(dir));
    rows.push_back(LongCommentLines(dir));
    rows.push_back(HugeCommentFile(dir, growthKiB));
    rows.push_back(Directories(dir));
    rows.push_back(SpecialFiles(dir));
    rows.push_back(NoReadPermission(dir));
    rows.push_back(Replaced(dir));
    rows.push_back(Truncated(dir));
    rows.push_back(Appended(dir));

    kit::PrintBadInputTable(rows);
    for (const kit::BadInputRow& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(row.wrong, 0) << row.firstWrong;
        // A kind without a single trial fails unless its note says it was skipped, so a loop that
        // quietly did nothing is noticed.
        EXPECT_TRUE(row.tried > 0 || row.note.rfind("skipped", 0) == 0);
    }
    // Memory, not speed: the reader holds one block of the file at a time.
    EXPECT_LT(growthKiB, 64 * 1024);
}

} // namespace
