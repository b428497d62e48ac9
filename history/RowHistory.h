// What the program knows of each Data row beyond its cells: the item it
// shows, the last answer (when it came, its syntax, its number or bytes),
// whether it is stale, and its recent answers for plotting; and, since the
// last Connect, how many requests went out and answers came in.
//
// A row whose answers are no numbers keeps its last kChangesPerRow changes
// instead: when the value changed and to what, as the Data list showed it.
// The answers are the connected agent's: Connect to another agent starts
// every row's history again.
//
// Memory: each row keeps its answers in a ring of 2 × 18,000 / n samples for
// n rows (18,000 being one hour of answers at one request per 200 ms tick,
// which the rows share), so every row holds at least its last hour of
// answers and all rows together at most 36,000 samples of 24 bytes (844 KiB),
// whatever the number of rows and however fast answers come. The last
// answer of an octet kind is kept whole (an export writes it whole), so a
// file of 100 rows of the longest values holds at most 6.4 MiB of them; a
// row's changes hold at most kChangesPerRow texts of the Data list's width.
#pragma once

#include "core/MibItem.h"
#include "history/Ring.h"
#include "history/Staleness.h"
#include "platform/winsnmp/WinSnmp.h"
#include "watch/DialogWatcher.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace history {

// Microseconds since the epoch, from the system's clock.
std::int64_t SystemMicros();

struct LastAnswer {
    std::int64_t micros = 0;
    smiUINT32 syntax = 0;
    std::uint64_t number = 0;  // the number kinds (an INTEGER as its two's complement)
    std::string bytes;         // the octet kinds: every byte, up to kKeptBytes
    std::size_t byteCount = 0; // and how many there were in all
};

// A value of a row whose answers are no numbers, from when it first came.
struct Change {
    std::int64_t micros = 0;
    std::string text; // as the Data list showed it
};

struct RowFacts {
    MibItem item{};
    std::optional<LastAnswer> answer; // none since Load
};

class RowHistory final : public watch::DialogWatcher {
public:
    static constexpr std::size_t kAnswersPerHour = 18'000; // 3,600 s at one answer per 200 ms
    // As many as one SNMP message can carry.
    static constexpr std::size_t kKeptBytes = 65'535;
    static constexpr std::size_t kChangesPerRow = 200;

    explicit RowHistory(std::function<std::int64_t()> clock = SystemMicros);

    // What the dialog did, in the order it did it, as its watcher is told.
    void MibLoaded(const char* path, std::span<const MibItem> getItems,
                   std::span<const MibItem> trapItems) override;
    void ConnectStarted() override;
    void Connected(const BYTE (&target)[4]) override;
    void RequestSent(int row) override;
    void MessageTaken(const watch::MessageInfo& info) override;
    void AnswerShown(int row, const smiVALUE& value, const char* text) override;
    void TickDone() override;

    // The same steps with only what they need: a file of GET items loaded,
    // a response taken, an answer written into a row.
    void Loaded(const char* path, std::span<const MibItem> items);
    void ResponseTaken();
    // `text`: the value as the Data list shows it (nullptr: the bytes of an
    // octet kind, else nothing).
    void Answered(int row, const smiVALUE& value, const char* text = nullptr);
    // Connect reached the agent `agent` (dotted).
    void AgentConnected(const std::string& agent);

    int Rows() const { return static_cast<int>(m_rows.size()); }
    // Rows out of range read as an empty, unanswered row.
    const RowFacts& Row(int row) const;
    const Ring& History(int row) const;
    // The changes of a row whose answers are no numbers, oldest first.
    const std::deque<Change>& Changes(int row) const;
    // The agent the histories are of ("" before the first Connect), and
    // since when they are.
    const std::string& Agent() const { return m_agent; }
    std::int64_t AgentSince() const { return m_agentSince; }
    bool Stale(int row) const { return m_staleness.Stale(row); }
    // The rows that turned stale in the last tick.
    std::span<const int> TurnedStale() const { return m_turned; }

    const std::string& Path() const { return m_path; }
    bool HasFile() const { return m_loaded; }
    std::uint64_t RequestsSinceConnect() const { return m_requests; }
    std::uint64_t AnswersSinceConnect() const { return m_answers; }
    std::optional<std::int64_t> LastAnswerMicros() const { return m_lastAnswer; }

    std::int64_t Now() const { return m_clock(); }
    static std::size_t CapacityPerRow(int rows);
    // Heap memory of every row's facts and history.
    std::size_t Bytes() const;

private:
    std::function<std::int64_t()> m_clock;
    std::vector<RowFacts> m_rows;
    std::vector<Ring> m_rings;
    std::vector<std::deque<Change>> m_changes;
    std::string m_agent;
    std::int64_t m_agentSince = 0;
    Staleness m_staleness;
    std::vector<int> m_turned;
    std::string m_path;
    bool m_loaded = false;
    std::uint64_t m_requests = 0;
    std::uint64_t m_answers = 0;
    std::optional<std::int64_t> m_lastAnswer;
};

} // namespace history
