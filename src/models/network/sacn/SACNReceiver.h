#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "models/network/sacn/SACNMerger.h"
#include "models/network/transport/UDPServer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace kestrin {

class SACNReceiver;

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

// A receiver of one E1.31 universe: one socket on port 5568 sharing the
// port (SO_REUSEADDR), the universe's group 239.255.hi.lo joined on the
// chosen interface, and the merge of up to four sources.
//
// Untrusted packets: what does not read as a data packet of this universe,
// late duplicates and a fifth source are dropped, counted and logged at a
// limited rate. Memory is fixed whatever arrives.
//
// Threads: the socket, the merge and the delegate's calls live on the
// queue given at creation; start, stop and setInterfaces may be called from
// any other thread and wait for the queue, or run inline on it.
class SACNReceiver : public UDPServerDelegate, public std::enable_shared_from_this<SACNReceiver> {
public:
    static constexpr std::chrono::milliseconds expiryInterval{250};

    // None for a universe outside 1 to 63999. interfaces: one name, or none
    // for the system's choice. port: 5568 but in tests.
    static std::shared_ptr<SACNReceiver> make(std::set<std::string> interfaces, std::uint16_t universe,
                                              std::shared_ptr<SerialQueue> queue, std::uint16_t port = 5568);
    SACNReceiver(std::set<std::string> interfaces, std::uint16_t universe, std::shared_ptr<SerialQueue> queue,
                 std::uint16_t port);
    ~SACNReceiver() override;

    void setDelegate(std::weak_ptr<SACNReceiverDelegate> delegate);
    // Throws std::system_error (or UDPServerException) when the port or group cannot be had.
    void start();
    void stop() noexcept;
    bool isListening() const;
    // Moves the membership; throws std::system_error when the new one fails.
    void setInterfaces(std::set<std::string> interfaces);
    std::uint16_t universe() const noexcept { return universe_; }

    // Packets dropped so far (any reason); any thread.
    std::uint64_t refusedPacketCount() const noexcept { return refused_.load(); }
    // On the queue.
    void setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) { refusals_.setInterval(interval); }

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

private:
    void refuse(const char* reason, const asio::ip::udp::endpoint& sender);
    void scheduleExpiry();
    void tell();
    std::string group() const;

    const std::uint16_t universe_;
    const std::shared_ptr<SerialQueue> queue_;
    std::unique_ptr<UDPServer> server_;
    std::weak_ptr<SACNReceiverDelegate> delegate_;
    std::atomic<std::uint64_t> refused_{0};
    // On the queue.
    sacn::SACNMerger merger_;
    LogRepeatFilter refusals_;
    std::shared_ptr<WorkItem> expiry_;
};

} // namespace kestrin
