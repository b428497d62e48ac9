// A datagram flood on loopback from C++ (sendmmsg), so that tens of
// thousands per second go out from one thread: several streams, each from
// its own source address to one port, each sending its datagrams in turn, a
// fixed number per millisecond.
#pragma once

#include "platform/winsnmp/SnmpModel.h"
#include "tests/support/ProcSelf.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace soak {

struct Stream {
    std::string kind;
    std::uint32_t from = 0; // source address (host order), any port
    std::uint16_t to = 0;   // destination port on 127.0.0.1
    std::vector<winsnmp::Octets> datagrams;
    int perMillisecond = 1;
};

class Flood {
public:
    explicit Flood(std::vector<Stream> streams);
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    bool Ok() const;
    void Start();
    // Stops and returns the seconds it ran.
    double Stop();

    std::size_t Streams() const { return m_streams.size(); }
    const Stream& StreamAt(std::size_t i) const { return m_streams[i]; }
    // Datagrams of stream i handed to the kernel so far; they went out in
    // order, so datagram k of the stream was sent (k / size) + 1 times or so.
    std::uint64_t Sent(std::size_t i) const { return m_sent[i]->load(); }
    std::uint64_t Failed() const { return m_failed.load(); }

private:
    void Run();

    std::vector<Stream> m_streams;
    std::vector<int> m_fds;
    std::vector<std::unique_ptr<std::atomic<std::uint64_t>>> m_sent;
    std::atomic<std::uint64_t> m_failed{0};
    std::atomic<bool> m_stop{false};
    std::chrono::steady_clock::time_point m_started;
    std::thread m_thread;
};

using kit::OwnUdpSockets;
using kit::ResidentKb;
using kit::UdpSocket;

} // namespace soak
