// Loading MIB text from a test and looking at what the store made of it.
#pragma once

#include "mib/MibConfig.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/TempDir.h"

#include <ostream>
#include <string>
#include <vector>

struct Record {
    std::string oid;
    std::string name;
    int scale = 0;
    std::string unit;

    bool operator==(const Record&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{oid=\"" << r.oid << "\" name=\"" << r.name << "\" scale=" << r.scale
               << " unit=\"" << r.unit << "\"}";
}

inline std::vector<Record> GetRecords(CMibConfig& config) {
    std::vector<Record> records;
    for (int i = 0; i < config.GetItemCount(); ++i) {
        MibItem item{};
        if (config.GetItem(i, item)) {
            records.push_back({item.oid, item.name, item.scale, item.unit});
        }
    }
    return records;
}

// TRAP records carry only an OID and a name.
inline std::vector<Record> TrapRecords(const CMibConfig& config) {
    std::vector<Record> records;
    for (int i = 0; i < config.GetTrapCount(); ++i) {
        const MibItem* item = config.GetTrapItemForListing(i);
        records.push_back({item->oid, item->name, 0, ""});
    }
    return records;
}

struct LoadOutcome {
    std::vector<std::string> boxes;
    bool everyBoxAnError = true;    // every box had the error icon
    bool openDuringEveryBox = true; // the file was open while each box showed
    bool openAfter = false;         // the file was still open after Load returned
};

inline LoadOutcome LoadPath(CMibConfig& config, const std::string& path) {
    LoadOutcome outcome;
    BoxRecorder recorder([&](const char*) {
        outcome.openDuringEveryBox = outcome.openDuringEveryBox && IsOpenInThisProcess(path);
    });
    config.Load(path.c_str());
    for (const BoxRecorder::Box& box : recorder.Boxes()) {
        outcome.boxes.push_back(box.text);
        outcome.everyBoxAnError = outcome.everyBoxAnError && box.type == MB_ICONERROR;
    }
    outcome.openAfter = IsOpenInThisProcess(path);
    return outcome;
}

inline LoadOutcome LoadText(CMibConfig& config, const TempDir& dir, const std::string& bytes,
                            const std::string& name = "test.csv") {
    return LoadPath(config, dir.Write(name, bytes));
}
