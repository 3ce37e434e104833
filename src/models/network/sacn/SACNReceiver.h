#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "models/network/sacn/SACNMerger.h"
#include "models/network/transport/UDPServer.h"

#include <asio/ip/udp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace kestrin {

class SACNReceiver;
class SACNSocketPool;

// Told on the receiver's queue.
class SACNReceiverDelegate {
public:
    virtual ~SACNReceiverDelegate() = default;
    // The 512 merged levels, after any packet or source loss that changed them.
    virtual void receiverMergedData(SACNReceiver& receiver, std::uint16_t universe, const sacn::Levels& levels) = 0;
    // The socket closed, with the error that closed it, if any.
    virtual void receiverSocketClosed(SACNReceiver& receiver, const std::optional<std::string>& interface,
                                      const std::optional<std::error_code>& error) = 0;
};

// A receiver of one E1.31 universe: the universe's group 239.255.hi.lo
// joined on the chosen interface, on port 5568, and the merge of up to four
// sources. The receivers of one queue, interface and port share their
// sockets (SACNSocketPool), which hand each the datagrams of its universe.
//
// Untrusted packets: what does not read as a data packet of this universe,
// late duplicates and a fifth source are dropped, counted and logged at a
// limited rate. Memory is fixed whatever arrives.
//
// Threads: the sockets, the merge and the delegate's calls live on the
// queue given at creation; start, stop and setInterfaces may be called from
// any other thread and wait for the queue, or run inline on it.
class SACNReceiver : public std::enable_shared_from_this<SACNReceiver> {
public:
    static constexpr std::chrono::milliseconds expiryInterval{250};

    // None for a universe outside 1 to 63999. interfaces: one name, or none
    // for the system's choice. port: 5568 but in tests.
    static std::shared_ptr<SACNReceiver> make(std::set<std::string> interfaces, std::uint16_t universe,
                                              std::shared_ptr<SerialQueue> queue, std::uint16_t port = 5568);
    SACNReceiver(std::set<std::string> interfaces, std::uint16_t universe, std::shared_ptr<SerialQueue> queue,
                 std::uint16_t port);
    ~SACNReceiver();
    SACNReceiver(const SACNReceiver&) = delete;
    SACNReceiver& operator=(const SACNReceiver&) = delete;

    void setDelegate(std::weak_ptr<SACNReceiverDelegate> delegate);
    // Throws std::system_error (or UDPServerException) when the port or group cannot be had.
    void start();
    // Leaves the group; the close report follows on the queue. Never waits.
    void stop() noexcept;
    bool isListening() const { return listening_.load(); }
    // Moves the membership; throws std::system_error when the new one
    // fails, after which the receiver is closed and says so.
    void setInterfaces(std::set<std::string> interfaces);
    std::uint16_t universe() const noexcept { return universe_; }
    std::optional<std::string> interface() const;

    // Packets dropped so far (any reason); any thread.
    std::uint64_t refusedPacketCount() const noexcept { return refused_.load(); }
    // On the queue.
    void setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) { refusals_.setInterval(interval); }
    // The sockets this receiver shares while listening; on the queue.
    const std::shared_ptr<SACNSocketPool>& pool() const noexcept { return pool_; }

private:
    friend class SACNSocketPool;

    // Told by the pool, on the queue.
    void take(const sacn::DataPacketView& packet, const asio::ip::udp::endpoint& sender);
    void refuse(const char* reason, const asio::ip::udp::endpoint& sender);
    void countRefusal() noexcept { refused_.fetch_add(1, std::memory_order_relaxed); }
    void expire(sacn::SACNMerger::Clock::time_point now);
    void socketClosed(const std::optional<std::error_code>& error);

    void attach();
    bool detach();
    void reportClosed(const std::optional<std::error_code>& error);
    void tell();

    const std::uint16_t universe_;
    const std::uint16_t port_;
    const std::shared_ptr<SerialQueue> queue_;
    const std::uint64_t id_;
    mutable std::mutex interfaceMutex_;
    std::optional<std::string> interface_;
    std::atomic<bool> listening_{false};
    std::atomic<std::uint64_t> refused_{0};
    // On the queue.
    std::weak_ptr<SACNReceiverDelegate> delegate_;
    std::shared_ptr<SACNSocketPool> pool_;
    sacn::SACNMerger merger_;
    LogRepeatFilter refusals_;
};

} // namespace kestrin
