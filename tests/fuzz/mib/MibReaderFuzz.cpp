// libFuzzer target for the MIB reader: the input is the whole file. It is
// loaded into a store that holds an earlier load and an active event, with a
// presenter that only records the boxes, and must come out exactly as the
// oracle reads the bytes. Read sizes and interruptions follow from the input,
// so every run can be replayed from its file alone. Both files live in memory
// (memfd), opened by their /proc/self/fd path, so a crash leaves nothing behind.
#include "platform/base/AfxMessageBox.h"
#include "platform/base/File.h"
#include "tests/support/MibOracle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

int g_inputFd = -1;
std::string g_inputPath;
std::string g_primePath;
std::vector<std::string> g_boxes;
std::size_t g_readMost = 4096;
bool g_interrupt = false;
unsigned g_readCalls = 0;

// Replaces the memory file's contents; returns the path that opens it.
std::string Fill(int fd, const void* data, std::size_t size) {
    if (fd < 0 || ::ftruncate(fd, 0) != 0) {
        std::perror("memfd");
        std::abort();
    }
    const char* bytes = static_cast<const char*>(data);
    for (off_t at = 0; size > 0;) {
        const ssize_t done = ::pwrite(fd, bytes, size, at);
        if (done <= 0) {
            std::perror("memfd");
            std::abort();
        }
        bytes += done;
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "mib fuzz: %s\n", what.c_str());
    std::abort();
}

// Checked without the oracle, so that a fault in both cannot hide here.
void CheckInvariants(CMibConfig& config) {
    const int gets = config.GetItemCount();
    const int traps = config.GetTrapCount();
    if (gets < 0 || gets > 100 || traps < 0 || traps > 100) {
        Fail("a count outside 0..100");
    }
    for (int i = 0; i < gets; ++i) {
        MibItem item{};
        if (!config.GetItem(i, item) || std::memchr(item.oid, 0, sizeof item.oid) == nullptr ||
            std::memchr(item.name, 0, sizeof item.name) == nullptr ||
            std::memchr(item.unit, 0, sizeof item.unit) == nullptr) {
            Fail("GET record " + std::to_string(i) + " is not terminated");
        }
    }
    for (int i = 0; i < traps; ++i) {
        const MibItem* item = config.GetTrapItemForListing(i);
        if (item == nullptr || std::memchr(item->oid, 0, sizeof item->oid) == nullptr ||
            std::memchr(item->name, 0, sizeof item->name) == nullptr) {
            Fail("TRAP record " + std::to_string(i) + " is not terminated");
        }
    }
    if (config.GetEventCount() != 0) {
        Fail("the event table was not emptied");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char prime[] = "GET,1.3.6.1.2.1.1.3.0,Up time,100,s\nTRAP,1.3.6.1.6.3.1.1.5.1,Cold\n";
    g_primePath = Fill(::memfd_create("mib-prime", MFD_CLOEXEC), prime, sizeof prime - 1);
    g_inputFd = ::memfd_create("mib-input", MFD_CLOEXEC);
    g_inputPath = Fill(g_inputFd, "", 0);
    SetMessageBoxPresenter([](const char* text, UINT) {
        g_boxes.emplace_back(text);
        return IDOK;
    });
    SetFileReadFunction([](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (g_interrupt && g_readCalls++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, buffer, count < g_readMost ? count : g_readMost);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fill(g_inputFd, data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto config = std::make_unique<CMibConfig>();
    g_boxes.clear();
    g_readMost = 4096;
    g_interrupt = false;
    config->Load(g_primePath.c_str());
    if (!g_boxes.empty() || !config->AddEvent("1.3.6.1.6.3.1.1.5.1")) {
        Fail("priming the store failed");
    }

    g_boxes.clear();
    // One input in four is read a few bytes at a time, half of those
    // interrupted; another in reads of 9 to 72 bytes, which end blocks
    // inside the reader's 16- and 64-byte steps.
    g_readMost = size % 4 == 0 ? 1 + size % 7 : size % 4 == 2 ? 9 + size % 64 : 4096;
    g_interrupt = size % 8 == 4;
    g_readCalls = 0;
    config->Load(g_inputPath.c_str());

    CheckInvariants(*config);
    const OracleResult expected = ReadMibOracle(bytes);
    if (g_boxes != expected.boxes) {
        std::string shown;
        for (const std::string& box : g_boxes) {
            shown += "\n  shown:    " + box;
        }
        for (const std::string& box : expected.boxes) {
            shown += "\n  expected: " + box;
        }
        Fail("boxes differ from the oracle's" + shown);
    }
    if (const std::string diff = CompareWithOracle(*config, expected); !diff.empty()) {
        Fail(diff);
    }
    g_boxes.clear();
    return 0;
}
