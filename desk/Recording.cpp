/*
 * Passes the dialog's events on to the history record, which holds all the state; nothing is
 * computed here.
 */
#include "desk/Recording.h"

namespace desk {

void Recording::MibLoaded(const char* path, std::span<const MibItem> getItems,
                          std::span<const MibItem> /*trapItems*/) {
    m_record.Loaded(path, getItems);
}

void Recording::ConnectStarted() {
    m_record.ConnectStarted();
}

void Recording::RequestSent(int row) {
    m_record.RequestSent(row);
}

void Recording::MessageTaken(const watch::MessageInfo& info) {
    // Other message types, such as traps, are not answers to a request and must not reach the
    // record as such.
    if (info.type == SNMP_PDU_RESPONSE) {
        m_record.ResponseTaken();
    }
}

void Recording::AnswerShown(int row, const smiVALUE& value, const char* /*text*/) {
    m_record.Answered(row, value);
}

void Recording::TickDone() {
    m_record.TickDone();
}

} // namespace desk
