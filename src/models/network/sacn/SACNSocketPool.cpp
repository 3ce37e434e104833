/*
 * Sorts the datagrams of shared UDP sockets by the universe they name and hands them to the
 * receivers attached for it. attach and detach keep one table sorted by universe: a universe's
 * first receiver joins its group on a socket with room, its last one leaves it. didReceive parses
 * a datagram, looks its universe up in that table and calls take, or passes what does not parse to
 * refuse. A timer runs expire while receivers are attached, and didClose drops the receivers of a
 * closed socket. Beyond the locked registry, the state has no lock and relies on the queue.
 */
#include "models/network/sacn/SACNSocketPool.h"

#include "models/network/cuefeed/CueFeedLog.h"
#include "models/network/sacn/SACNReceiver.h"
#include "models/network/services/SACNPackets.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace kestrin {

namespace {

constexpr const char* kindTitle = "sACN";

// Where the framing layer carries the universe: a datagram refused for its
// other layers still names the receiver it was meant for.
constexpr std::size_t universeOffset = 113;

struct PoolKey {
    const SerialQueue* queue;
    std::optional<std::string> interface;
    std::uint16_t port;
    bool operator<(const PoolKey& other) const {
        return std::tie(queue, interface, port) < std::tie(other.queue, other.interface, other.port);
    }
};

// Held by of() for as long as it uses the map that registry() returns. The map keeps weak
// pointers, so it does not keep a pool alive.
std::mutex registryMutex;
std::map<PoolKey, std::weak_ptr<SACNSocketPool>>& registry() {
    static std::map<PoolKey, std::weak_ptr<SACNSocketPool>> pools;
    return pools;
}

// Linux answers a join beyond the membership cap with ENOBUFS; join takes this one error as a
// reason to try another socket.
bool isFull(const std::system_error& error) { return error.code() == std::errc::no_buffer_space; }

} // namespace

std::shared_ptr<SACNSocketPool> SACNSocketPool::of(const std::shared_ptr<SerialQueue>& queue,
                                                   const std::optional<std::string>& interface, std::uint16_t port) {
    // An empty name is the system's choice, as none is.
    std::optional<std::string> name = interface && !interface->empty() ? interface : std::nullopt;
    std::lock_guard lock(registryMutex);
    auto& pools = registry();
    std::erase_if(pools, [](const auto& entry) { return entry.second.expired(); });
    // A pool holds its queue: while it lives, no other queue has its address.
    PoolKey key{queue.get(), name, port};
    // The lookup and the creation share one lock, so two threads asking for the same key get the
    // same pool. A pool that dies after the sweep above fails to lock here, and its entry is
    // overwritten below.
    if (const auto found = pools.find(key); found != pools.end())
        if (auto pool = found->second.lock()) return pool;
    auto pool = std::make_shared<SACNSocketPool>(queue, std::move(name), port);
    pools[std::move(key)] = pool;
    return pool;
}

SACNSocketPool::SACNSocketPool(std::shared_ptr<SerialQueue> queue, std::optional<std::string> interface,
                               std::uint16_t port)
    : queue_(std::move(queue)), interface_(std::move(interface)), port_(port) {}

SACNSocketPool::~SACNSocketPool() {
    if (expiry_) expiry_->cancel();
}

std::string SACNSocketPool::group(std::uint16_t universe) {
    // High byte, then low byte: universe 258 gives 239.255.1.2.
    return fmt::format("239.255.{}.{}", universe >> 8, universe & 0xFF);
}

SACNSocketPool::Socket* SACNSocketPool::socketHolding(std::uint16_t universe) {
    for (const auto& socket : sockets_)
        if (socket->universes.contains(universe)) return socket.get();
    return nullptr;
}

SACNSocketPool::Socket* SACNSocketPool::socketOf(const UDPServer& server) {
    for (const auto& socket : sockets_)
        if (socket->server.get() == &server) return socket.get();
    return nullptr;
}

// Gives the first socket not marked full, or opens one. The new socket enters sockets_ after
// listen has succeeded, so a throw leaves the list as it was.
SACNSocketPool::Socket& SACNSocketPool::socketFor() {
    for (const auto& socket : sockets_)
        if (!socket->full) return *socket;
    auto socket = std::make_unique<Socket>();
    socket->server = std::make_unique<UDPServer>(interface_, port_, weak_from_this(), queue_);
    socket->server->setBurstSpacing(burstSpacing_);
    // Every receiver of the machine shares the port.
    try {
        // Port reuse must be set before listen binds the port. A failure here is passed over, and
        // listen then decides whether the port can be had.
        socket->server->enablePortReuse();
    } catch (const std::exception&) {
    }
    socket->server->listen(/*anyInterface=*/true);
    sockets_.push_back(std::move(socket));
    return *sockets_.back();
}

void SACNSocketPool::setBurstSpacing(std::chrono::steady_clock::duration spacing) {
    if (spacing == burstSpacing_) return;
    // Kept for sockets opened later, as well as set on the open ones.
    burstSpacing_ = spacing;
    for (const auto& socket : sockets_) socket->server->setBurstSpacing(spacing);
}

// Each turn returns, throws or marks one more socket full, so the loop ends. With a cap of 20
// groups, the 21st universe fails on the first socket, marks it full, and joins on a new one in
// the second turn.
void SACNSocketPool::join(std::uint16_t universe) {
    for (;;) {
        Socket& socket = socketFor();
        try {
            socket.server->joinMulticastGroup(group(universe));
            socket.universes.insert(universe);
            return;
        } catch (const std::system_error& error) {
            // Another socket may still take it; a fresh one refusing its
            // first group is a real failure.
            if (!isFull(error) || socket.universes.empty()) {
                // A socket that could not join its first group is closed, so that none stays open
                // without a universe. One that already holds universes is kept.
                if (socket.universes.empty()) std::erase_if(sockets_, [&](const auto& s) { return s.get() == &socket; });
                throw;
            }
            socket.full = true;
        }
    }
}

void SACNSocketPool::leave(std::uint16_t universe) {
    Socket* socket = socketHolding(universe);
    if (!socket) return;
    socket->universes.erase(universe);
    // One membership is free again, so socketFor may offer this socket to the next universe.
    socket->full = false;
    if (socket->universes.empty()) {
        // Its close report is of no interest: the socket goes with it.
        std::erase_if(sockets_, [&](const auto& s) { return s.get() == socket; });
        return;
    }
    // A failed leave is passed over: the universe has no receiver left, so didReceive drops what
    // still arrives for it.
    try {
        socket->server->leaveMulticastGroup(group(universe));
    } catch (const std::exception&) {
    }
}

// Searches universes_ and carries the offsets over to receivers_, so both must be sorted and match
// entry for entry. With universes 1, 1, 3, 7, asking for 3 gives entries 2 up to 3; asking for 5
// gives an empty range at 3, which is where attach inserts it.
SACNSocketPool::Range SACNSocketPool::receiversOf(std::uint16_t universe) const {
    const auto [first, last] = std::equal_range(universes_.begin(), universes_.end(), universe);
    return {receivers_.begin() + (first - universes_.begin()), receivers_.begin() + (last - universes_.begin())};
}

// Must follow each change to receivers_ before the next receiversOf, whose offsets would otherwise
// point at the wrong entries.
void SACNSocketPool::indexUniverses() {
    universes_.clear();
    for (const auto& attached : receivers_) universes_.push_back(attached.universe);
}

std::vector<std::weak_ptr<SACNReceiver>> SACNSocketPool::receiversOn(const Socket& socket) const {
    std::vector<std::weak_ptr<SACNReceiver>> out;
    for (const auto& attached : receivers_)
        if (socket.universes.contains(attached.universe)) out.push_back(attached.receiver);
    return out;
}

void SACNSocketPool::attach(std::uint64_t id, std::uint16_t universe, const std::weak_ptr<SACNReceiver>& receiver) {
    if (std::any_of(receivers_.begin(), receivers_.end(), [&](const Attached& a) { return a.id == id; })) return;
    const auto [first, last] = receiversOf(universe);
    // Joined before the table changes: if join throws, the receiver is not attached. join leaves
    // receivers_ alone, so last still holds for the insertion, which keeps the table sorted.
    if (first == last) join(universe);
    receivers_.insert(last, Attached{universe, id, receiver});
    indexUniverses();
    // One timer serves all receivers. It holds the pool weakly, so it does not keep the pool
    // alive.
    if (!expiry_)
        expiry_ = queue_->scheduleRepeating(SACNReceiver::expiryInterval, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->expire();
        });
}

void SACNSocketPool::detach(std::uint64_t id) {
    const auto found =
        std::find_if(receivers_.begin(), receivers_.end(), [&](const Attached& a) { return a.id == id; });
    if (found == receivers_.end()) return;
    // Copied out, as the erase below invalidates found.
    const std::uint16_t universe = found->universe;
    receivers_.erase(found);
    indexUniverses();
    const auto [first, last] = receiversOf(universe);
    if (first == last) leave(universe);
    if (receivers_.empty() && expiry_) {
        // Reset as well as cancelled, since attach schedules a new timer when it finds none.
        expiry_->cancel();
        expiry_.reset();
    }
}

std::vector<std::set<std::string>> SACNSocketPool::joinedGroups() const {
    std::vector<std::set<std::string>> out;
    for (const auto& socket : sockets_) out.push_back(socket->server->joinedMulticastGroups());
    return out;
}

void SACNSocketPool::expire() {
    const auto now = sacn::SACNMerger::Clock::now();
    // A copy: a delegate told of a loss may stop its receiver.
    std::vector<std::weak_ptr<SACNReceiver>> all;
    all.reserve(receivers_.size());
    for (const auto& attached : receivers_) all.push_back(attached.receiver);
    for (const auto& weak : all)
        if (const auto receiver = weak.lock()) receiver->expire(now);
}

void SACNSocketPool::didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                                const asio::ip::udp::endpoint& sender) {
    const auto read = sacn::readDataPacket(datagram);
    if (const auto* refusal = std::get_if<sacn::PacketRefusal>(&read)) {
        if (Socket* socket = socketOf(server)) refuse(*socket, datagram, sacn::refusalText(*refusal), sender);
        return;
    }
    const auto& packet = std::get<sacn::DataPacketView>(read);
    const auto [first, last] = receiversOf(packet.universe);
    // A universe no receiver here follows, sent to one of our groups: as
    // with one socket per receiver, it is no packet of theirs.
    if (first == last) return;
    // The usual single receiver is served without copying the entry. lock() keeps it alive through
    // the call, and first is not read afterwards.
    if (last - first == 1) {
        // The receiver may stop within the call, changing the table.
        if (const auto receiver = first->receiver.lock()) receiver->take(packet, sender);
        return;
    }
    // Copied because take may lead to a detach, which would invalidate the range. A receiver
    // detached by an earlier call in this loop is still in the copy and gets the packet if it is
    // alive.
    const std::vector<Attached> several(first, last);
    for (const auto& attached : several)
        if (const auto receiver = attached.receiver.lock()) receiver->take(packet, sender);
}

void SACNSocketPool::refuse(Socket& socket, std::span<const std::uint8_t> datagram, const char* reason,
                            const asio::ip::udp::endpoint& sender) {
    // Both bytes of the universe must be there, so at least 115 bytes.
    if (datagram.size() >= universeOffset + 2) {
        // High byte first: 0x01 0x02 reads as universe 258.
        const auto universe = static_cast<std::uint16_t>((datagram[universeOffset] << 8) | datagram[universeOffset + 1]);
        const auto [first, last] = receiversOf(universe);
        if (first != last) {
            const std::vector<Attached> named(first, last);
            for (const auto& attached : named)
                if (const auto receiver = attached.receiver.lock()) receiver->refuse(reason, sender);
            return;
        }
    }
    // Naming none of its receivers, it may have been meant for any universe
    // of the socket: each counts it, the pool logs it once.
    for (const auto& weak : receiversOn(socket))
        if (const auto receiver = weak.lock()) receiver->countRefusal();
    const std::string source = sender.address().to_string();
    // The filter decides whether this refusal is logged in full and whether a count of earlier
    // repeats is due; one call may log both.
    const auto verdict = refusals_.note(reason, source);
    if (verdict.logInFull) {
        std::string groups;
        for (const auto universe : socket.universes) groups += (groups.empty() ? "" : ", ") + group(universe);
        Log::cueFeedDatagramDropped(kindTitle, source, reason, groups);
    }
    if (verdict.repeats > 0) Log::cueFeedDatagramsDroppedRepeated(kindTitle, verdict.repeats, reason, verdict.source);
}

void SACNSocketPool::didClose(UDPServer& server, const std::optional<std::error_code>& error) {
    Socket* socket = socketOf(server);
    if (!socket) return;
    // The socket failed: every receiver on it is closed, with the error.
    const auto closed = receiversOn(*socket);
    // Done before the socket is erased, because the test reads its universes.
    std::erase_if(receivers_, [&](const Attached& a) { return socket->universes.contains(a.universe); });
    indexUniverses();
    std::erase_if(sockets_, [&](const auto& s) { return s.get() == socket; });
    if (receivers_.empty() && expiry_) {
        expiry_->cancel();
        expiry_.reset();
    }
    // Told last, when the tables no longer hold them: a receiver that calls detach from here finds
    // its id gone and changes nothing.
    for (const auto& weak : closed)
        if (const auto receiver = weak.lock()) receiver->socketClosed(error);
}

} // namespace kestrin
