// A second pass over a MIB file for --check's warnings: the records the
// reader stores, each with the line of its OID field, and what follows where
// the 100-record limit stops the reader. It reads by the reader's own rules
// (fields, comments, CR, the 255-byte limit, the record layout), written
// plainly; the reader itself is not changed for it.
#pragma once

#include <string>
#include <vector>

// One field as the reader reads it.
struct ScannedField {
    std::string text; // the bytes read, comments and CR left out
    int line = 0;     // where it ends
    char end = 0;     // what ended it: ',', '\n', or 0 (the end of the file, or too long)
};

struct ScannedRecord {
    bool get = true; // GET, else TRAP
    int index = 0;   // in its table
    std::string oid; // as stored: up to a NUL byte, at most 127 bytes
    int line = 0;    // where its OID field ends
    // Mode, OID, name and for GET scale and unit, as far as the file has them.
    std::vector<ScannedField> fields;
    unsigned scale = 0; // GET: as the reader stores it
};

struct MibScan {
    bool byteOrderMark = false;         // the file starts with UTF-8's EF BB BF
    std::vector<ScannedRecord> records; // in file order
    // The 100th record of a kind ended the reading there, at `limitLine`.
    bool limitReached = false;
    bool limitGet = true;
    int limitLine = 0;
    // Records the reader would have read after the limit, by the same rules,
    // up to the end or to the first one it would refuse.
    int getsAfter = 0;
    int trapsAfter = 0;
};

// Scans the regular file at `path`; false (and nothing scanned) when it is
// not one or cannot be read, since reading a FIFO or device again would not
// give the bytes the reader saw.
bool ScanMibFile(const char* path, MibScan& scan);
// The same over bytes in memory.
MibScan ScanMibBytes(const std::string& bytes);
