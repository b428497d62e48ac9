// The whole receive path in one process, for the fuzzer and for replaying
// what it found: datagrams go over loopback into the real SNMP layer (receive
// thread, decoder, sender and community checks, queue) and from there through
// the real dialog's poll cycle and trap interpretation into its lists, the
// dialog running offscreen with its clock stopped, so ticks come only from here.
//
// An input is one or more frames separated by kFrameSeparator. A frame's
// first byte routes the rest, which is sent as one datagram:
//   bits 0-1  0 trap port, from the agent's address (127.0.0.1)
//             1 answer socket, from the agent's address and port
//             2 trap port, from a stranger (127.0.0.2)
//             3 answer socket, from the agent's address but another port
//   bit 2     one poll tick right after this frame
// Each input starts from the same state: the MIB file loaded again (Data
// values "0", no events) and no remembered trap OID.
#pragma once

#include "tests/support/DialogDriver.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace receive {

constexpr std::string_view kFrameSeparator = "|SNMP|";
// The community the fuzzer's dialog connects with (net-snmp's captures carry it).
constexpr const char* kCommunity = "harbor";

class ReceivePath {
public:
    // Runs the dialog modally (under the offscreen platform; a QApplication
    // must exist), connects it to 127.0.0.1 with `community` and calls `body`
    // inside its modal loop. `body` may never return (libFuzzer ends the
    // process itself). False when the dialog or the harness could not be set up.
    static bool Run(const std::string& community, const std::function<void(ReceivePath&)>& body);

    // Sends the input's frames, ticks the dialog until it has taken every
    // message, and checks what the lists show. "" when all held, else what broke.
    std::string Feed(const std::uint8_t* data, std::size_t size);

    ~ReceivePath();
    ReceivePath(const ReceivePath&) = delete;
    ReceivePath& operator=(const ReceivePath&) = delete;

private:
    struct Parts;
    explicit ReceivePath(AgentMonitorDlgTestAccess& dialog);
    bool Connect();

    AgentMonitorDlgTestAccess& m_dialog;
    std::unique_ptr<Parts> m_parts;
};

// The frames of an input, each with its route byte first.
std::vector<std::string_view> Frames(const std::uint8_t* data, std::size_t size);

} // namespace receive
