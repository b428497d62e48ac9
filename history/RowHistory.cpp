/*
 * Keeps the last answer, the recent samples and the text changes of each loaded row. Several
 * watcher calls only hand over to Loaded, ResponseTaken, Answered and AgentConnected, which work
 * without a dialog. Rows, rings and changes are parallel vectors under one row index; Loaded alone
 * resizes them, and restarts the staleness tracking for the same number of rows. A Break sample
 * enters a ring wherever the series must not be joined up: at a reload, at a Connect and when the
 * row turns stale.
 */
#include "history/RowHistory.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace history {

// The bound said in RowHistory.h: 36,000 samples of this size.
static_assert(sizeof(Sample) == 24);

namespace {

// WinSNMP passes the bytes of these kinds through value.string, a member of a union, so its
// pointer and length may be read for these kinds only.
bool IsOctets(smiUINT32 syntax) {
    return syntax == SNMP_SYNTAX_OCTETS || syntax == SNMP_SYNTAX_OPAQUE ||
           syntax == SNMP_SYNTAX_BITS || syntax == SNMP_SYNTAX_NSAPADDR ||
           syntax == SNMP_SYNTAX_IPADDR;
}

Sample Break(std::int64_t micros) {
    Sample sample;
    sample.micros = micros;
    sample.kind = Kind::Break;
    return sample;
}

} // namespace

// This is wall time and can step back when the system's clock is set; Curve gives no point for a
// counter whose time did not advance.
std::int64_t SystemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

RowHistory::RowHistory(std::function<std::int64_t()> clock) : m_clock(std::move(clock)) {}

std::size_t RowHistory::CapacityPerRow(int rows) {
    // For 100 rows this is 360 samples each. The division rounds down, so the rows together never
    // exceed 36,000, and beyond 36,000 rows the capacity is 0 and a ring keeps nothing.
    return rows > 0 ? 2 * kAnswersPerHour / static_cast<std::size_t>(rows) : 0;
}

void RowHistory::Loaded(const char* path, std::span<const MibItem> items) {
    const std::int64_t now = m_clock();
    const int rows = static_cast<int>(items.size());
    const std::size_t capacity = CapacityPerRow(rows);
    // A row whose OID was loaded before keeps its history (the first row of
    // that OID takes it): reading the same file again loses no hour of answers.
    std::vector<Ring> rings;
    // Each old ring can be moved out only once, so of two new rows with the same OID the second
    // gets another old row of that OID or starts empty.
    std::vector<bool> taken(m_rows.size(), false);
    for (const MibItem& item : items) {
        Ring ring(capacity);
        for (std::size_t old = 0; old < m_rows.size(); ++old) {
            if (!taken[old] && std::strcmp(m_rows[old].item.oid, item.oid) == 0) {
                taken[old] = true;
                ring = std::move(m_rings[old]);
                ring.SetCapacity(capacity);
                // The break comes after SetCapacity, so it is the newest sample and a curve does
                // not bridge the time around the load.
                ring.Push(Break(now));
                break;
            }
        }
        rings.push_back(std::move(ring));
    }
    // Changes move with their row as the rings do.
    std::vector<std::deque<Change>> changes(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t old = 0; old < m_rows.size(); ++old) {
            if (!m_changes[old].empty() && std::strcmp(m_rows[old].item.oid, items[i].oid) == 0) {
                changes[i] = std::move(m_changes[old]);
                break;
            }
        }
    }
    // The old rows had to stay in place until here, since both loops above match against their
    // OIDs.
    m_changes = std::move(changes);
    m_rings = std::move(rings);
    // The last answers are dropped even for rows that kept their ring: they count from this load.
    m_rows.assign(items.size(), RowFacts{});
    for (std::size_t i = 0; i < items.size(); ++i) {
        m_rows[i].item = items[i];
    }
    m_staleness.Restart(rows);
    m_turned.clear();
    m_path = path != nullptr ? path : "";
    m_loaded = true;
}

void RowHistory::MibLoaded(const char* path, std::span<const MibItem> getItems,
                           std::span<const MibItem> /*trapItems*/) {
    Loaded(path, getItems);
}

void RowHistory::MessageTaken(const watch::MessageInfo& info) {
    if (info.type == SNMP_PDU_RESPONSE) {
        ResponseTaken();
    }
}

void RowHistory::AnswerShown(int row, const smiVALUE& value, const char* text) {
    Answered(row, value, text);
}

void RowHistory::Connected(const BYTE (&target)[4]) {
    AgentConnected(std::to_string(target[0]) + "." + std::to_string(target[1]) + "." +
                   std::to_string(target[2]) + "." + std::to_string(target[3]));
}

void RowHistory::AgentConnected(const std::string& agent) {
    // Connecting to the same agent again keeps the histories and the time they began.
    if (agent == m_agent) {
        return;
    }
    // Another agent's answers are not the same series, even under one OID.
    if (!m_agent.empty()) {
        for (Ring& ring : m_rings) {
            ring.Clear();
        }
        for (std::deque<Change>& changes : m_changes) {
            changes.clear();
        }
    }
    m_agent = agent;
    m_agentSince = m_clock();
}

void RowHistory::ConnectStarted() {
    const std::int64_t now = m_clock();
    // Whatever agent answers next, a counter needs a new base sample after this break before it
    // gives a rate again.
    for (Ring& ring : m_rings) {
        ring.Push(Break(now));
    }
    m_staleness.Restart(Rows());
    m_requests = 0;
    m_answers = 0;
    m_lastAnswer.reset();
}

void RowHistory::RequestSent(int /*row*/) {
    ++m_requests;
}

void RowHistory::ResponseTaken() {
    ++m_answers;
    m_lastAnswer = m_clock();
}

void RowHistory::Answered(int row, const smiVALUE& value, const char* text) {
    // The index is checked here because it goes straight into three vectors below.
    if (row < 0 || row >= Rows()) {
        return;
    }
    const std::size_t i = static_cast<std::size_t>(row);
    LastAnswer answer;
    // The clock is read once, so the answer, its sample and any change carry the same time.
    answer.micros = m_clock();
    answer.syntax = value.syntax;
    const Sample sample = SampleOf(value, answer.micros);
    if (IsNumber(sample.kind)) {
        answer.number = sample.raw;
    } else if (IsOctets(value.syntax) && value.value.string.ptr != nullptr) {
        answer.byteCount = value.value.string.len;
        // byteCount keeps the full length even when the bytes are cut: of 70,000 bytes, 65,535 are
        // kept and byteCount says 70,000.
        const std::size_t kept = std::min<std::size_t>(answer.byteCount, kKeptBytes);
        answer.bytes.assign(reinterpret_cast<const char*>(value.value.string.ptr), kept);
    }
    if (sample.kind == Kind::NotNumber) {
        // The bytes are copied, not moved, as the answer itself is stored further down.
        std::string shown = text != nullptr ? std::string(text) : answer.bytes;
        std::deque<Change>& changes = m_changes[i];
        // Only the newest change is compared, so a value repeated keeps the time it first came,
        // while A, B, A makes three entries.
        if (changes.empty() || changes.back().text != shown) {
            if (changes.size() == kChangesPerRow) {
                changes.pop_front();
            }
            changes.push_back({answer.micros, std::move(shown)});
        }
    }
    m_rows[i].answer = std::move(answer);
    // Values that are no numbers go into the ring too, where they end a curve's line.
    m_rings[i].Push(sample);
    m_staleness.Answered(row);
}

void RowHistory::TickDone() {
    m_staleness.Tick(m_turned);
    if (m_turned.empty()) {
        return;
    }
    const std::int64_t now = m_clock();
    // Every row that turned stale in this tick gets its break at the same moment.
    for (const int row : m_turned) {
        m_rings[static_cast<std::size_t>(row)].Push(Break(now));
    }
}

const RowFacts& RowHistory::Row(int row) const {
    // The shared empty object lets a bad index return a valid reference. A reference to a real row
    // must not be kept across a load, which replaces the rows.
    static const RowFacts none{};
    return row >= 0 && row < Rows() ? m_rows[static_cast<std::size_t>(row)] : none;
}

const std::deque<Change>& RowHistory::Changes(int row) const {
    static const std::deque<Change> none;
    return row >= 0 && row < Rows() ? m_changes[static_cast<std::size_t>(row)] : none;
}

const Ring& RowHistory::History(int row) const {
    static const Ring none{};
    return row >= 0 && row < Rows() ? m_rings[static_cast<std::size_t>(row)] : none;
}

std::size_t RowHistory::Bytes() const {
    std::size_t bytes = m_rows.capacity() * sizeof(RowFacts) + m_rings.capacity() * sizeof(Ring);
    for (const Ring& ring : m_rings) {
        bytes += ring.Bytes();
    }
    for (const std::deque<Change>& changes : m_changes) {
        for (const Change& change : changes) {
            // A text of up to 15 characters is counted as lying inside the string object; a longer
            // one adds its heap block with the terminator.
            bytes +=
                sizeof(Change) + (change.text.capacity() > 15 ? change.text.capacity() + 1 : 0);
        }
    }
    for (const RowFacts& row : m_rows) {
        if (row.answer && row.answer->bytes.capacity() > 15) {
            bytes += row.answer->bytes.capacity() + 1;
        }
    }
    return bytes;
}

} // namespace history
