#pragma once

// A listener for E1.31 data packets on one multicast universe, read off the
// wire by its own decoding of the standard's byte layout (not the
// application's encoder), on a thread of its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::test {

struct SACNReceived {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> cid;
    std::string sourceName;
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::uint8_t startCode = 0;
    std::vector<std::uint8_t> slots;
    bool terminated() const { return options & 0x40; }
};

class SACNReceiver {
public:
    // Joins 239.255.<hi>.<lo> on the interface with that IPv4 address.
    explicit SACNReceiver(std::uint16_t universe, const std::string& interfaceAddress = "127.0.0.1");
    ~SACNReceiver();
    SACNReceiver(const SACNReceiver&) = delete;
    SACNReceiver& operator=(const SACNReceiver&) = delete;

    bool isListening() const { return fd_ >= 0; }
    std::vector<SACNReceived> packets() const;
    // Packets of one start code (0x00 levels, 0xDD per-slot priorities).
    std::vector<SACNReceived> packets(std::uint8_t startCode) const;
    void clear();
    // Reads what the socket holds now on the calling thread: everything sent
    // before the call is in packets() after it.
    void readPending();
    // Spins the Qt event loop until a packet matches, or the time is up.
    bool waitFor(const std::function<bool(const SACNReceived&)>& match,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // The slot (1-based) of each levels packet, oldest first.
    std::vector<int> levels(int slot) const;

private:
    void run();

    std::uint16_t universe_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex readLock_;
    mutable std::mutex lock_;
    std::vector<SACNReceived> packets_;
    std::thread thread_;
};

} // namespace kestrin::test
