// The MIB file the load benchmarks read: 99 GET and 99 TRAP records (the most
// that load without a box), each after a comment line, with names, units and
// comments of 255 bytes, the longest field the reader takes.
#pragma once

#include "tests/support/TempDir.h"

#include <string>

std::string MibBenchFileBytes();

// The file under TMPDIR (or /tmp) for as long as the object lives.
class MibBenchFile {
public:
    MibBenchFile();
    MibBenchFile(const MibBenchFile&) = delete;
    MibBenchFile& operator=(const MibBenchFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    TempDir m_dir;
    std::string m_path;
};

// The floor: the file's bytes read with read(2) into a 64 KiB buffer and
// dropped. Returns the number of bytes read, or -1.
long ReadFileBytes(const char* path);
