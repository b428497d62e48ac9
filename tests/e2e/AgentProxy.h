// A loopback relay between the program and a real agent that can make the
// agent misbehave: answers late, lost, cut short, swollen to the largest
// datagram, carrying an error status, or sent more than once. Requests
// always reach the agent.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace e2e {

struct ProxyFaults {
    int delayMs = 0;       // every answer held back this long
    int dropEvery = 0;     // every n-th answer lost (0: none)
    bool truncate = false; // answers cut to a length that changes from answer to answer
    bool oversize =
        false;           // the first binding's value becomes an OCTET STRING that fills 65507 bytes
    int errorStatus = 0; // answers re-encoded with this error status (and error index 1)
    int copies = 1;      // each answer passed on this many times
};

class AgentProxy {
public:
    // Listens on a free port of 127.0.0.1 and relays to the agent at 127.0.0.1:agentPort.
    explicit AgentProxy(std::uint16_t agentPort);
    ~AgentProxy();
    AgentProxy(const AgentProxy&) = delete;
    AgentProxy& operator=(const AgentProxy&) = delete;

    bool Ok() const { return m_front >= 0 && m_back >= 0; }
    std::uint16_t Port() const { return m_port; }
    void Set(const ProxyFaults& faults);

    // What went through: requests relayed, answers that came back from the
    // agent, and the answers passed on (changed or not).
    std::uint64_t Requests() const { return m_requests.load(); }
    std::uint64_t Answers() const { return m_answers.load(); }
    std::uint64_t Passed() const { return m_passed.load(); }

private:
    void Run();

    int m_front = -1; // the program's side
    int m_back = -1;  // the agent's side
    std::uint16_t m_port = 0;
    std::uint16_t m_agentPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_requests{0};
    std::atomic<std::uint64_t> m_answers{0};
    std::atomic<std::uint64_t> m_passed{0};
    std::mutex m_lock;
    ProxyFaults m_faults;
    std::thread m_thread;
};

} // namespace e2e
