// One poll tick's own work, ours and net-snmp's, over the same inputs: two
// Responses waiting (one binding each, for consecutive GET items of
// bench/poll99.csv), then one GetRequest for the next item.
//
// Ours is the program's code: the real dialog (offscreen) over the real SNMP
// layer, connected to 127.0.0.1. A tick hands both datagrams to the
// session's intake through winsnmp::IntakeProbe (what the receive thread
// does with a datagram it has read: check the sender, decode, check the
// community, queue), then runs the dialog's OnTimer: it takes both (per
// message SnmpRecvMsg, which decodes the datagram again, SnmpGetPduData,
// SnmpGetVb, SnmpOidToStr, the item lookup, rendering, the Value cell and
// the status field, the releases), finds the queue empty, and runs
// SendNextRequest (SnmpStrToOid, SnmpCreateVbl, SnmpCreatePdu, SnmpSendMsg
// with its encoding).
//
// net-snmp's does the same with its library: per Response snmp_parse,
// snprint_objid, the same item lookup, snprint_value, the same Value cell
// and status field of the same dialog, snmp_free_pdu; then snmp_pdu_create,
// snmp_parse_oid, snmp_add_null_var, snmp_build and the frees.
//
// Neither side makes system calls: the layer's sendto is replaced by one
// that sends nothing, and net-snmp's side never gets as far as a socket.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace watch {
class DialogWatcher;
}

class TickRig {
public:
    // Starts Qt (offscreen unless QT_QPA_PLATFORM says otherwise) and the
    // dialog, loads bench/poll99.csv, connects, and runs `work` inside the
    // dialog's modal loop with its poll clock stopped. Returns what `work`
    // returned, or 1 when the rig could not be set up (with a line on stderr).
    // With a watcher (the program's desk) the dialog tells it everything, as
    // the program's does.
    static int Run(int argc, char** argv, const std::function<int(TickRig&)>& work,
                   watch::DialogWatcher* watcher = nullptr);

    // The two sides; not inlined, so that callgrind can count each call.
    void OurTick();
    void NetSnmpTick();
    // The same work, for warming up outside the counted calls.
    void OurTickWork();
    void NetSnmpTickWork();

    // After a full round of ticks on one side: empty when every Data row
    // shows an answer (no row still reads "0"), else what is wrong. Sets
    // every Value cell back to "0".
    std::string CheckRound();
    int ItemCount() const;

    struct State;
    explicit TickRig(State& state) : m(state) {}

private:
    State& m;
};
