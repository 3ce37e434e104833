/*
 * Transmits universes as E1.31 multicast datagrams over one UDP socket per network interface.
 * Callers edit the streams under lock_ and mark them changed; a repeating timer on queue_ runs
 * transmit(), which sends changed streams and repeats an unchanged one once the keep-alive time
 * has passed. start() and stop() open and close the sockets, then report to the delegate on the
 * notification queue. Universes, name and interfaces can also be set while the source is stopped,
 * and the next start uses them.
 */
#include "models/network/services/SACNSource.h"

#include "foundation/QueueLabels.h"
#include "models/network/NetworkInterface.h"
#include "models/network/services/SACNPackets.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kestrin {

namespace {

// Three terminated packets end a stream (E1.31 6.2.6).
constexpr int terminationPackets = 3;

std::uint8_t limitPriority(int priority) { return std::uint8_t(std::clamp(priority, 0, int(sacn::maximumPriority))); }

// Brings a slot list to exactly 512 entries: shorter ones are filled with 0, longer ones cut.
// updateLevel() indexes the lists after checking only against slotCount, so it relies on this
// length.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> slots) {
    slots.resize(sacn::slotCount, 0);
    return slots;
}

SACNSourceError socketError(const std::string& what, int error) {
    return {SACNSourceError::Kind::socket, what + ": " + std::system_category().message(error)};
}

// QUuid gives its 16 bytes in network order, the order in which the packet carries them.
std::array<std::uint8_t, 16> cidBytes(const QUuid& cid) {
    std::array<std::uint8_t, 16> out{};
    const QByteArray bytes = cid.toRfc4122();
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 16), out.begin());
    return out;
}

// The up, multicast-capable IPv4 interfaces, by name.
std::set<std::string> multicastInterfaces() {
    // A set, because an interface with several IPv4 addresses is reported once for each and must
    // still get only one socket.
    std::set<std::string> names;
    for (const auto& report : hostInterfaceAddresses())
        if (report.family == NetworkInterface::Family::ipv4 && report.up && report.multicast) names.insert(report.name);
    return names;
}

} // namespace

// Brings all inputs into range instead of failing: number 0 becomes 1, 65535 becomes 63999, and a
// priority of 255 becomes 200. Without a priority the universe uses the source's own, and without
// priorities no per-slot packets are sent.
SACNSourceUniverse SACNSourceUniverse::make(int number, std::optional<int> priority, std::vector<std::uint8_t> levels,
                                            std::optional<std::vector<std::uint8_t>> priorities) {
    SACNSourceUniverse universe;
    universe.number = std::uint16_t(std::clamp(number, int(sacn::minimumUniverse), int(sacn::maximumUniverse)));
    if (priority) universe.priority = limitPriority(*priority);
    universe.levels = padded(std::move(levels));
    if (priorities) {
        for (auto& p : *priorities) p = std::min(p, sacn::maximumPriority);
        universe.priorities = padded(std::move(*priorities));
    }
    return universe;
}

// The source must be owned by a shared_ptr, since its timer and queued work reach it through
// weak_from_this().
std::shared_ptr<SACNSource> SACNSource::make(Config config) {
    return std::shared_ptr<SACNSource>(new SACNSource(std::move(config)));
}

SACNSource::SACNSource(Config config)
    : config_(std::move(config)), queue_(SerialQueue::make(QueueLabels::sACNSource)) {
    config_.priority = std::min(config_.priority, sacn::maximumPriority);
}

// Only releases the timer and sockets; the terminating packets and the notices to the delegate
// belong to stop().
SACNSource::~SACNSource() {
    if (timer_) timer_->cancel();
    closeSockets(sockets_);
}

void SACNSource::setDelegate(std::weak_ptr<SACNSourceDelegate> delegate) {
    std::lock_guard guard(lock_);
    delegate_ = std::move(delegate);
}

// A number already present is refused and its stream stays untouched; changes to it go through
// updateUniverse().
std::optional<SACNSourceError> SACNSource::addUniverse(const SACNSourceUniverse& universe) {
    std::lock_guard guard(lock_);
    if (streams_.count(universe.number))
        return SACNSourceError{SACNSourceError::Kind::universeExists, "The universe is already transmitted"};
    streams_[universe.number].universe = universe;
    return std::nullopt;
}

std::optional<SACNSourceError> SACNSource::removeUniverse(std::uint16_t number) {
    std::lock_guard guard(lock_);
    auto found = streams_.find(number);
    if (found == streams_.end())
        return SACNSourceError{SACNSourceError::Kind::noSuchUniverse, "No such universe"};
    // Sent right here under the lock, while the stream still exists, because send() takes the
    // number, priority and sequence from it.
    if (started_) {
        for (int i = 0; i < terminationPackets; ++i)
            send(found->second, sacn::levelsStartCode, found->second.universe.levels, sacn::streamTerminatedOption);
    }
    streams_.erase(found);
    return std::nullopt;
}

// Replaces the priorities but not the levels, which belong to updateLevel(). The stream counts as
// changed even when the values are equal.
std::optional<SACNSourceError> SACNSource::updateUniverse(const SACNSourceUniverse& universe) {
    std::lock_guard guard(lock_);
    auto found = streams_.find(universe.number);
    if (found == streams_.end())
        return SACNSourceError{SACNSourceError::Kind::noSuchUniverse, "No such universe"};
    found->second.universe.priority = universe.priority;
    found->second.universe.priorities = universe.priorities;
    found->second.changed = true;
    return std::nullopt;
}

// The slot counts from 0, so 511 is the last. All checks come before the first write, so a refused
// call changes nothing. Writing an equal level does not mark the stream, which lets a steady
// caller fall back to the keep-alive rate. A slot priority is ignored when the universe has no
// per-slot priorities.
std::optional<SACNSourceError> SACNSource::updateLevel(std::size_t slot, std::uint16_t universe, std::uint8_t level,
                                                       std::optional<int> slotPriority) {
    std::lock_guard guard(lock_);
    auto found = streams_.find(universe);
    if (found == streams_.end())
        return SACNSourceError{SACNSourceError::Kind::noSuchUniverse, "No such universe"};
    if (slot >= sacn::slotCount) return SACNSourceError{SACNSourceError::Kind::slotOutOfRange, "No such slot"};
    if (slotPriority && (*slotPriority < 0 || *slotPriority > sacn::maximumPriority))
        return SACNSourceError{SACNSourceError::Kind::priorityOutOfRange, "The priority is above 200"};
    auto& stream = found->second;
    if (stream.universe.levels[slot] != level) {
        stream.universe.levels[slot] = level;
        stream.changed = true;
    }
    if (slotPriority && stream.universe.priorities &&
        (*stream.universe.priorities)[slot] != std::uint8_t(*slotPriority)) {
        (*stream.universe.priorities)[slot] = std::uint8_t(*slotPriority);
        stream.changed = true;
    }
    return std::nullopt;
}

std::optional<SACNSourceError> SACNSource::start() {
    {
        std::lock_guard guard(lock_);
        if (started_) return SACNSourceError{SACNSourceError::Kind::alreadyStarted, "The source is already started"};
        std::vector<Socket> sockets;
        // Opens into a local list, so a failure returns with the source still stopped and its
        // members unchanged.
        if (auto error = openSockets(config_.interfaces, sockets)) return error;
        sockets_ = std::move(sockets);
        started_ = true;
        // Makes the first transmit() send every stream, however recently it was sent before a
        // stop.
        for (auto& [number, stream] : streams_) stream.changed = true;
        std::weak_ptr<SACNSource> weak = weak_from_this();
        timer_ = queue_->scheduleRepeating(config_.transmitInterval, [weak] {
            if (auto self = weak.lock()) self->transmit();
        });
    }
    // Sent at once rather than one interval later.
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->transmit();
    });
    // Outside the locked block, because notify() takes lock_ itself.
    notify([](SACNSourceDelegate& delegate) { delegate.sourceDidStart(); });
    return std::nullopt;
}

// The terminating packets need open sockets, so they go out before the close, and the interface
// names are collected before the list is cleared. A transmit() already waiting for the lock then
// finds started_ false and sends nothing. The delegate hears of the end first, then of each closed
// socket without an error; stopping a stopped source reports nothing.
void SACNSource::stop() {
    std::vector<std::string> closed;
    {
        std::lock_guard guard(lock_);
        if (!started_) return;
        if (timer_) timer_->cancel();
        timer_.reset();
        for (auto& [number, stream] : streams_)
            for (int i = 0; i < terminationPackets; ++i)
                send(stream, sacn::levelsStartCode, stream.universe.levels, sacn::streamTerminatedOption);
        for (const auto& socket : sockets_) closed.push_back(socket.interface);
        closeSockets(sockets_);
        started_ = false;
    }
    notify([](SACNSourceDelegate& delegate) { delegate.sourceDidEnd(); });
    for (const auto& interface : closed)
        notify([interface](SACNSourceDelegate& delegate) { delegate.sourceSocketDidClose(interface, std::nullopt); });
}

bool SACNSource::isStarted() const {
    std::lock_guard guard(lock_);
    return started_;
}

// While running, the new sockets are opened before the old ones close, so a failure leaves both
// the transmission and the stored interfaces as they were. While stopped, the names are only
// stored, and a wrong one shows up at the next start().
std::optional<SACNSourceError> SACNSource::setInterfaces(std::set<std::string> interfaces) {
    std::lock_guard guard(lock_);
    if (started_) {
        std::vector<Socket> sockets;
        if (auto error = openSockets(interfaces, sockets)) return error;
        closeSockets(sockets_);
        sockets_ = std::move(sockets);
    }
    config_.interfaces = std::move(interfaces);
    return std::nullopt;
}

void SACNSource::rename(std::string name) {
    std::lock_guard guard(lock_);
    config_.name = std::move(name);
}

std::string SACNSource::name() const {
    std::lock_guard guard(lock_);
    return config_.name;
}

// Returns a copy, which the caller can read without the lock while the stream goes on changing.
std::optional<SACNSourceUniverse> SACNSource::universe(std::uint16_t number) const {
    std::lock_guard guard(lock_);
    const auto found = streams_.find(number);
    if (found == streams_.end()) return std::nullopt;
    return found->second.universe;
}

// All or nothing: on any failure the sockets opened so far are closed and the list is left empty.
// The search for up, multicast-capable interfaces applies only to an empty set; a named interface
// is tried as it is.
std::optional<SACNSourceError> SACNSource::openSockets(const std::set<std::string>& interfaces,
                                                       std::vector<Socket>& out) const {
    const std::set<std::string> names = interfaces.empty() ? multicastInterfaces() : interfaces;
    if (names.empty()) return SACNSourceError{SACNSourceError::Kind::socket, "No network interface can send multicast"};
    for (const auto& name : names) {
        const unsigned index = if_nametoindex(name.c_str());
        if (index == 0) {
            closeSockets(out);
            return socketError("Interface " + name, errno ? errno : ENODEV);
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            // Saved first, because closing the other sockets may overwrite errno.
            const int error = errno;
            closeSockets(out);
            return socketError("Socket on " + name, error);
        }
        // Listed before its options are set, so that closeSockets() also closes this one if an
        // option fails.
        out.push_back({name, fd});
        ip_mreqn request{};
        request.imr_ifindex = int(index);
        const int off = 0;
        const unsigned char on = 1;
        // Multicast leaves through the interface with this index, not the one the routing table
        // would choose. Loopback lets receivers on this same host hear the stream, and with
        // IP_MULTICAST_ALL off the socket gets nothing from groups joined elsewhere on the host.
        if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request) != 0 ||
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) != 0 ||
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on) != 0) {
            const int error = errno;
            closeSockets(out);
            return socketError("Multicast on " + name, error);
        }
    }
    return std::nullopt;
}

// Clearing the list makes a second call harmless, as when the destructor follows stop().
void SACNSource::closeSockets(std::vector<Socket>& sockets) {
    for (auto& socket : sockets)
        if (socket.fd >= 0) ::close(socket.fd);
    sockets.clear();
}

void SACNSource::transmit() {
    std::lock_guard guard(lock_);
    if (!started_) return;
    const auto now = std::chrono::steady_clock::now();
    for (auto& [number, stream] : streams_) {
        // An unchanged stream is skipped until the keep-alive time has passed since its last
        // packet, so receivers keep hearing it without a packet at each interval.
        if (!stream.changed && now - stream.lastSent < config_.keepAlive) continue;
        send(stream, sacn::levelsStartCode, stream.universe.levels, 0);
        // Follows the levels in the same pass, so a change to either list sends both.
        if (stream.universe.priorities) send(stream, sacn::prioritiesStartCode, *stream.universe.priorities, 0);
        stream.changed = false;
        stream.lastSent = now;
    }
}

// The caller holds lock_, as removeUniverse(), stop() and transmit() do.
void SACNSource::send(Stream& stream, std::uint8_t startCode, const std::vector<std::uint8_t>& slots,
                      std::uint8_t options) {
    sacn::DataPacket packet;
    packet.cid = cidBytes(config_.cid);
    packet.sourceName = config_.name;
    // The universe's own priority wins; the source's applies only where none is set.
    packet.priority = stream.universe.priority.value_or(config_.priority);
    // Levels, priorities and terminating packets share one counter per universe: levels with 10
    // are followed by priorities with 11. The packet field is a byte, so 255 is followed by 0. All
    // sockets send the same number.
    packet.sequence = stream.sequence++;
    packet.options = options;
    packet.universe = stream.universe.number;
    packet.startCode = startCode;
    packet.slots = slots;
    const auto bytes = sacn::encode(packet);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(sacn::port);
    // Universe 901 is 0x0385, so its group is 239.255.3.133.
    to.sin_addr.s_addr = htonl(sacn::multicastAddress(stream.universe.number));
    // A lost datagram is only one of a steady stream: send errors are not fatal.
    for (const auto& socket : sockets_)
        (void)::sendto(socket.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The delegate is copied under the lock but called on the notification queue without it, so it may
// call back into the source. It is locked only on delivery; if it is gone by then, the notice is
// dropped, as it is when no queue was configured.
void SACNSource::notify(std::function<void(SACNSourceDelegate&)> call) {
    std::weak_ptr<SACNSourceDelegate> delegate;
    {
        std::lock_guard guard(lock_);
        delegate = delegate_;
    }
    if (!config_.notificationQueue) return;
    config_.notificationQueue->async([delegate, call = std::move(call)] {
        if (auto strong = delegate.lock()) call(*strong);
    });
}

} // namespace kestrin
