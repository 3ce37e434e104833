#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/transport/UDPServer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kestrin {

class SACNReceiver;

// The sockets that the E1.31 receivers of one queue, interface and port
// share. A socket per universe costs a wake-up and three receive calls per
// datagram; shared, a frame of many universes is taken in a few batched
// receives and handed to each universe's receiver by the universe it names.
//
// Each socket binds the port on every interface with SO_REUSEADDR and
// IP_MULTICAST_ALL off, and joins the groups 239.255.hi.lo of its
// universes on the interface. The system caps the groups of one socket
// (net.ipv4.igmp_max_memberships): a full socket gives way to another.
//
// Threads: everything but of() runs on the queue.
class SACNSocketPool : public UDPServerDelegate, public std::enable_shared_from_this<SACNSocketPool> {
public:
    // The pool of the queue, interface (none for the system's choice) and
    // port, made on first use; any thread.
    static std::shared_ptr<SACNSocketPool> of(const std::shared_ptr<SerialQueue>& queue,
                                              const std::optional<std::string>& interface, std::uint16_t port);

    SACNSocketPool(std::shared_ptr<SerialQueue> queue, std::optional<std::string> interface, std::uint16_t port);
    ~SACNSocketPool() override;

    const std::optional<std::string>& interface() const noexcept { return interface_; }

    // The receiver (known by its id) takes the universe's datagrams; its
    // group is joined unless another receiver of the universe has it.
    // Throws std::system_error (or UDPServerException) when no socket can be
    // bound or the group cannot be joined.
    void attach(std::uint64_t id, std::uint16_t universe, const std::weak_ptr<SACNReceiver>& receiver);
    // Leaves the group with the universe's last receiver, closes a socket
    // left without groups. Nothing for an id not attached.
    void detach(std::uint64_t id);
    // How far apart each socket's bursts are taken (UDPServer::setBurstSpacing).
    void setBurstSpacing(std::chrono::steady_clock::duration spacing);
    std::chrono::steady_clock::duration burstSpacing() const noexcept { return burstSpacing_; }
    // The groups joined, for the tests: one set per socket.
    std::vector<std::set<std::string>> joinedGroups() const;

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

    static std::string group(std::uint16_t universe);

private:
    struct Attached {
        std::uint16_t universe = 0;
        std::uint64_t id = 0;
        std::weak_ptr<SACNReceiver> receiver;
    };
    using Range = std::pair<std::vector<Attached>::const_iterator, std::vector<Attached>::const_iterator>;
    struct Socket {
        std::unique_ptr<UDPServer> server;
        std::set<std::uint16_t> universes;
        bool full = false; // the system refused it another group
    };

    Socket& socketFor();
    Socket* socketOf(const UDPServer& server);
    Socket* socketHolding(std::uint16_t universe);
    void join(std::uint16_t universe);
    void leave(std::uint16_t universe);
    void refuse(Socket& socket, std::span<const std::uint8_t> datagram, const char* reason,
                const asio::ip::udp::endpoint& sender);
    void expire();
    Range receiversOf(std::uint16_t universe) const;
    void indexUniverses();
    std::vector<std::weak_ptr<SACNReceiver>> receiversOn(const Socket& socket) const;

    const std::shared_ptr<SerialQueue> queue_;
    const std::optional<std::string> interface_;
    const std::uint16_t port_;
    // On the queue.
    std::vector<std::unique_ptr<Socket>> sockets_;
    // By universe: one flat table, which every datagram reads, stays in the cache.
    std::vector<Attached> receivers_;
    // Each entry's universe, side by side: a datagram's search reads a few
    // lines of these rather than one line an entry. Made anew with every change.
    std::vector<std::uint16_t> universes_;
    LogRepeatFilter refusals_;
    std::shared_ptr<RepeatingTimer> expiry_;
    // Levels are shown once a frame; a console sends each universe up to 44 times a second.
    std::chrono::steady_clock::duration burstSpacing_ = WidgetTurnPacing::fastestBurstSpacing;
};

} // namespace kestrin
