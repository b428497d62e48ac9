/*
 * Generates the same CSV bytes on each call, GET records first and TRAP records after them, and
 * offers a plain read loop to compare parsing against. MibBenchFile writes those bytes to its
 * temporary directory on construction, so m_dir has to be declared before m_path.
 */
#include "bench/MibBenchFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// OIDs are kept to the 127 bytes a record's field holds; the reader refuses
// longer ones, while names and units of 255 bytes are read whole and cut.
std::string Oid(int kind, int index) {
    std::string oid = "1.3.6.1.4.1.99999." + std::to_string(kind) + "." + std::to_string(index);
    // Each pass adds two characters: the 21 of 1.3.6.1.4.1.99999.1.0 grow to 127, while a
    // two-digit index starts at 22 and stops at 126.
    while (oid.size() + 2 <= 127) {
        oid += ".7";
    }
    return oid;
}

std::string Text(char fill, int index) {
    std::string text = "item " + std::to_string(index) + " ";
    text.resize(255, fill);
    return text;
}

std::string Comment(const char* kind, int index) {
    std::string line = std::string("# ") + kind + " record " + std::to_string(index) + ":";
    line.resize(255, '-');
    return line + "\r\n";
}

} // namespace

std::string MibBenchFileBytes() {
    std::string bytes;
    for (int i = 0; i < 99; ++i) {
        bytes += Comment("GET", i);
        bytes += "GET," + Oid(1, i) + "," + Text('n', i) + "," + std::to_string(i * 10) + "," +
                 Text('u', i) + "\r\n";
    }
    for (int i = 0; i < 99; ++i) {
        bytes += Comment("TRAP", i);
        bytes += "TRAP," + Oid(2, i) + "," + Text('t', i) + "\r\n";
    }
    return bytes;
}

MibBenchFile::MibBenchFile() : m_path(m_dir.Write("bench.csv", MibBenchFileBytes())) {}

long ReadFileBytes(const char* path) {
    // Static, so that repeated timed calls do not pay for the allocation again.
    static std::vector<char> buffer(64 * 1024);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    long total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        total += got;
    }
    ::close(fd);
    return total;
}
