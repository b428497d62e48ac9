/*
 * Keeps the SNMPv3 engine's ID and boot count in a small text file from run to run. Loading parses
 * the file, counts the boots up or starts a new engine, writes the outcome back and returns it; a
 * function-local static makes the process do this once. Engine time is not stored: it runs from
 * the moment of loading on the steady clock, so setting the wall clock does not move it.
 */
#include "platform/winsnmp/LocalEngine.h"

#include "platform/winsnmp/UsmCrypto.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace winsnmp {

namespace {

constexpr std::int32_t kMaxBoots = std::numeric_limits<std::int32_t>::max();

std::string Hex(const Octets& bytes) {
    std::string text;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// Two digits make one octet: "0a1f" gives 0x0a, 0x1f. `out` is written only after the whole text
// has been read.
bool FromHex(const std::string& text, Octets& out) {
    if (text.size() % 2 != 0) {
        return false;
    }
    Octets bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    out = std::move(bytes);
    return true;
}

// RFC 3411's SnmpEngineID in its fifth format (octets chosen by the
// administrator, here at random): 0x80 and an enterprise number of none,
// 5, then eight random octets.
Octets NewEngineId() {
    Octets id = {0x80, 0x00, 0x00, 0x00, 0x05};
    std::uint8_t random[8] = {};
    if (!crypto::RandomBytes(random)) {
        // Without random octets, the clock's count fills the eight places, lowest octet first.
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        for (std::size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(now) >> (8 * i));
        }
    }
    // Five fixed octets and eight more make 13, within the 5 to 32 that LoadLocalEngine accepts
    // back.
    id.insert(id.end(), std::begin(random), std::end(random));
    return id;
}

// Makes each parent folder in turn: "/a/b/f" makes "/a", then "/a/b", and leaves "f" alone. The
// search starts at 1 to step over the leading slash. A folder that exists makes mkdir fail, which
// is ignored.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

} // namespace

std::int32_t LocalEngineState::Time() const {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    return seconds > kMaxBoots ? kMaxBoots : static_cast<std::int32_t>(seconds);
}

std::string LocalEngineFile() {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        folder = std::string(home) + "/.local/state";
    } else {
        folder = "/tmp";
    }
    return folder + "/agentmon/snmpv3-engine";
}

LocalEngineState LoadLocalEngine(const std::string& path) {
    LocalEngineState engine;
    engine.started = std::chrono::steady_clock::now();
    std::ifstream in(path);
    std::string key;
    std::string value;
    Octets id;
    long long boots = 0;
    // Unknown keys are skipped. A missing file leaves the ID empty and boots 0, which leads to a
    // new engine below.
    while (in >> key >> value) {
        if (key == "engineID") {
            if (!FromHex(value, id) || id.size() < 5 || id.size() > 32) {
                id.clear();
            }
        } else if (key == "boots") {
            boots = std::atoll(value.c_str());
        }
    }
    // The count stays below kMaxBoots: a kept 2147483645 becomes 2147483646, but a kept 2147483646
    // gets a new engine.
    if (!id.empty() && boots >= 1 && boots < kMaxBoots - 1) {
        engine.engineId = id;
        engine.boots = static_cast<std::int32_t>(boots + 1);
    } else {
        // Nothing usable kept (or the boots ran out, RFC 3414 section 2.2.2):
        // a new engine starts from the first boot.
        engine.engineId = NewEngineId();
        engine.boots = 1;
    }
    MakeFolders(path);
    const std::string temporary = path + ".new";
    {
        // The inner scope closes the stream, so the text is flushed before the rename puts it in
        // the old file's place in one step.
        std::ofstream out(temporary, std::ios::trunc);
        out << "engineID " << Hex(engine.engineId) << "\nboots " << engine.boots << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());
    return engine;
}

const LocalEngineState& LocalEngine() {
    static const LocalEngineState engine = LoadLocalEngine(LocalEngineFile());
    return engine;
}

} // namespace winsnmp
