/*
 * Receives OTP messages over multicast, merges the points of competing producers and reports the
 * result in batches. didReceive() sorts each datagram into transform(), names() or noteProducer();
 * these update points_ and producers_ and note changed addresses, and tick() later turns them into
 * a full or a changed report for the delegate. The tables, folios and timer are used on queue_, to
 * which the public calls move their work. start() must have succeeded before points are reported,
 * and a stopped consumer can be started again.
 */
#include "families/otp/model/OTPConsumer.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kestrin {

namespace {
std::string dotted(std::uint32_t address) {
    return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
}
otp::Cid cidBytes(const QUuid& id) {
    otp::Cid out{};
    const QByteArray bytes = id.toRfc4122();
    std::copy_n(bytes.constData(), std::min<qsizetype>(16, bytes.size()), out.begin());
    return out;
}
QUuid cidUuid(const otp::Cid& cid) {
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(cid.data()), qsizetype(cid.size())));
}
} // namespace

// The server is built with an empty delegate because no weak pointer to the consumer exists inside
// the constructor; it is set here, before start() can open the socket.
std::shared_ptr<OTPConsumer> OTPConsumer::make(Config config) {
    auto consumer = std::make_shared<OTPConsumer>(std::move(config));
    consumer->server_->setDelegate(std::weak_ptr<UDPServerDelegate>(consumer));
    return consumer;
}

OTPConsumer::OTPConsumer(Config config)
    : queue_(config.queue), interface_(config.interface), cid_(cidBytes(config.cid)), modules_(config.modules),
      interval_(config.interval),
      server_(std::make_unique<UDPServer>(config.interface, config.port, std::weak_ptr<UDPServerDelegate>(), queue_)),
      name_(std::move(config.name)), systems_(std::move(config.systems)) {
    try {
        server_->enablePortReuse(); // sACN and other consumers share 5568
    } catch (const std::exception&) {
    }
}

// stop() leaves the send socket open for the next start, so it is closed here.
OTPConsumer::~OTPConsumer() {
    if (timer_) timer_->cancel();
    server_->close();
    if (sendSocket_ >= 0) ::close(sendSocket_);
}

void OTPConsumer::setDelegate(std::weak_ptr<OTPConsumerDelegate> delegate) {
    queue_->sync([&] { delegate_ = std::move(delegate); });
}

void OTPConsumer::setProtocolErrorDelegate(std::weak_ptr<OTPProtocolErrorDelegate> delegate) {
    queue_->sync([&] { errors_ = std::move(delegate); });
}

// Does nothing if already listening. A failure to join a group closes the server before the
// exception goes on, so isConnected() stays false and a later start() begins afresh instead of
// returning early.
void OTPConsumer::start() {
    queue_->sync([&] {
        if (server_->isListening()) return;
        server_->listen(/*anyInterface=*/true);
        try {
            server_->joinMulticastGroup(dotted(otp::advertisementGroup));
            for (const auto system : systems_) server_->joinMulticastGroup(dotted(otp::transformGroup(system)));
        } catch (...) {
            server_->close();
            throw;
        }
        openSendSocket();
        // Makes the first tick report the complete list, even an empty one, so the delegate's old
        // points are replaced.
        reportAll_ = true;
        advertiseModules();
        if (timer_) timer_->cancel();
        timer_ = queue_->asyncAfter(interval_, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->tick();
        });
    });
}

void OTPConsumer::stop() noexcept {
    // The timer is re-armed by each tick on the queue: it is cancelled there.
    const auto cancel = [this] {
        if (timer_) timer_->cancel();
        timer_.reset();
        summariseRefusals();
    };
    try {
        // On the queue itself a sync would wait for the block that is calling it, so the work is
        // done directly.
        if (queue_->isCurrent())
            cancel();
        else
            queue_->sync(cancel);
    } catch (...) {
    }
    // points_ is kept: after a new start the first tick drops the entries that have outlived
    // lossTimeout.
    server_->close();
}

bool OTPConsumer::isConnected() const { return server_->isListening(); }

// Only the differences touch the socket: going from 1, 2 to 2, 3 leaves the group of 1 and joins
// that of 3, while 2 is received without a gap. When not listening just the list changes, and
// start() joins the groups from it.
void OTPConsumer::setSystemNumbers(std::vector<std::uint8_t> systems) {
    queue_->sync([&] {
        if (server_->isListening()) {
            for (const auto old : systems_)
                if (std::find(systems.begin(), systems.end(), old) == systems.end()) {
                    try {
                        server_->leaveMulticastGroup(dotted(otp::transformGroup(old)));
                    } catch (const std::exception&) {
                    }
                }
            for (const auto wanted : systems)
                if (std::find(systems_.begin(), systems_.end(), wanted) == systems_.end()) {
                    try {
                        server_->joinMulticastGroup(dotted(otp::transformGroup(wanted)));
                    } catch (const std::exception& error) {
                        // The system stays in the list even so, and the next start() tries its
                        // group again.
                        protocolError(fmt::format("Could not join system {}: {}", wanted, error.what()));
                    }
                }
        }
        systems_ = std::move(systems);
        // Points of systems no longer followed leave with the next full report.
        std::erase_if(points_, [&](const auto& entry) {
            return std::find(systems_.begin(), systems_.end(), std::get<0>(entry.first)) == systems_.end();
        });
        reportAll_ = true;
    });
}

void OTPConsumer::requestProducerNames() {
    queue_->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->server_->isListening()) return;
        self->send(otp::nameRequest(self->cid_, self->name_, self->folio_++));
    });
}

void OTPConsumer::setComponentName(std::string name) {
    queue_->async([weak = weak_from_this(), name = std::move(name)] {
        if (const auto self = weak.lock()) self->name_ = name;
    });
}

void OTPConsumer::openSendSocket() {
    if (sendSocket_ >= 0) return;
    sendSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sendSocket_ < 0) return;
    if (interface_) {
        ip_mreqn request{};
        // An unknown interface name gives index 0, which leaves the choice to the system.
        request.imr_ifindex = int(if_nametoindex(interface_->c_str()));
        (void)setsockopt(sendSocket_, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request);
    }
    // Lets other programs on this machine hear the messages; our own can come back too, which is
    // why didReceive() compares cids.
    const unsigned char on = 1;
    (void)setsockopt(sendSocket_, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on);
}

void OTPConsumer::send(const std::vector<std::uint8_t>& bytes) {
    if (sendSocket_ < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(otp::port);
    to.sin_addr.s_addr = htonl(otp::advertisementGroup);
    // Advertisements repeat: a lost one is not an error.
    (void)::sendto(sendSocket_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
}

void OTPConsumer::advertiseModules() {
    lastAdvertisement_ = std::chrono::steady_clock::now();
    send(otp::moduleAdvertisement(cid_, name_, folio_++, modules_));
}

void OTPConsumer::protocolError(const std::string& message) {
    if (const auto errors = errors_.lock()) errors->consumerProtocolError(*this, message);
}

// kind and source form the key under which repeats are counted, so kind has to be fixed text;
// varying details such as folio numbers belong in message, or each refusal would count as new.
void OTPConsumer::refusedInput(std::string_view kind, std::string_view source, const std::string& message) {
    const auto verdict = refusals_.note(kind, source);
    if (verdict.logInFull) protocolError(message);
    if (verdict.repeats > 0)
        protocolError(fmt::format("{} more messages refused for {} from {}", verdict.repeats, kind, verdict.source));
}

void OTPConsumer::summariseRefusals() {
    refusals_.drain([&](std::string_view kind, std::string_view source, std::uint64_t count) {
        protocolError(fmt::format("{} more messages refused for {} from {}", count, kind, source));
    });
}

void OTPConsumer::didReceive(UDPServer&, std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    auto message = otp::readMessage(datagram);
    if (const auto* refusal = std::get_if<otp::Refusal>(&message)) {
        const auto source = sender.address().to_string();
        refusedInput(otp::refusalText(*refusal), source, fmt::format("{} from {}", otp::refusalText(*refusal), source));
        return;
    }
    if (const auto* t = std::get_if<otp::Transform>(&message)) {
        transform(*t);
    } else if (const auto* n = std::get_if<otp::NameAdvertisement>(&message)) {
        // Without the cid checks this consumer would list itself as a producer when its own
        // advertisements return.
        if (n->header.cid != cid_) names(*n);
    } else if (const auto* o = std::get_if<otp::OtherAdvertisement>(&message)) {
        if (o->header.cid != cid_) noteProducer(o->header);
    }
}

// Adds an unknown producer or takes over a changed name, telling the delegate only in these two
// cases. False means the table is full and the producer is new; producers already listed are still
// served at the limit.
bool OTPConsumer::noteProducer(const otp::Header& header) {
    const QUuid cid = cidUuid(header.cid);
    auto found = producers_.find(cid);
    if (found == producers_.end()) {
        if (producers_.size() >= maximumProducers) {
            refusedInput("producers beyond the limit", header.componentName,
                         "more than " + std::to_string(maximumProducers) + " producers");
            return false;
        }
        found = producers_.emplace(cid, Producer{header.componentName, {}}).first;
        if (const auto delegate = delegate_.lock()) delegate->consumerReportedProducer(*this, {cid, header.componentName});
    } else if (found->second.name != header.componentName) {
        found->second.name = header.componentName;
        if (const auto delegate = delegate_.lock()) delegate->consumerReportedProducer(*this, {cid, header.componentName});
    }
    return true;
}

// The producer is noted before its points are merged, so the delegate knows its name before the
// points are reported.
void OTPConsumer::transform(const otp::Transform& message) {
    if (std::find(systems_.begin(), systems_.end(), message.system) == systems_.end()) return;
    if (!noteProducer(message.header)) return;
    const QUuid cid = cidUuid(message.header.cid);
    auto& producer = producers_[cid];
    const auto last = producer.lastFolio.find(message.system);
    if (last != producer.lastFolio.end()) {
        // An older folio overtaken on the way; a big step back is a restarted producer.
        const auto step = static_cast<std::int32_t>(message.header.folio - last->second);
        // The signed difference survives wraparound: 0 after 4294967295 is a step of 1. 497 after
        // 500 is -3 and refused, 10 after 5000 is -4990 and taken as a restart, and a step of 0
        // passes, so several messages may share a folio.
        if (step < 0 && step > -1000) {
            refusedInput("a folio running back", message.header.componentName,
                         fmt::format("folio {} after {} from {}", message.header.folio, last->second,
                                     message.header.componentName));
            return;
        }
    }
    producer.lastFolio[message.system] = message.header.folio;
    const auto now = std::chrono::steady_clock::now();
    std::size_t refused = 0;
    std::size_t reserved = 0;
    for (const auto& point : message.points) {
        // A reserved priority would outrank every legitimate producer.
        if (point.priority > otp::maximumPriority) {
            ++reserved;
            continue;
        }
        const Address address{message.system, point.group, point.number};
        auto found = points_.find(address);
        if (found == points_.end()) {
            if (points_.size() >= maximumPoints) {
                ++refused;
                continue;
            }
            found = points_.emplace(address, Entry{}).first;
            found->second.point.system = message.system;
            found->second.point.group = point.group;
            found->second.point.number = point.number;
        }
        Entry& entry = found->second;
        const bool sameProducer = entry.point.producer && *entry.point.producer == cid;
        const bool stale = now - entry.lastSeen > lossTimeout;
        // Decides who drives a point. While producer A holds it at 100, B is ignored at 90 and at
        // 100 but takes over at 120; once A has been silent longer than lossTimeout, B wins at any
        // accepted priority. A itself may lower its priority. An entry without a producer is not
        // held by the equal-priority rule.
        if (!sameProducer && !stale && point.priority < entry.priority) continue;
        if (!sameProducer && !stale && point.priority == entry.priority && entry.point.producer) continue;
        entry.priority = point.priority;
        // Refreshed only by accepted points, so a losing producer cannot keep a point alive.
        entry.lastSeen = now;
        entry.point.producer = cid;
        // Overwritten as a whole; the point's name is untouched, since it comes through names().
        entry.point.position = point.position;
        entry.point.rotation = point.rotation;
        changed_.push_back(address);
    }
    if (reserved > 0)
        refusedInput("points with a reserved priority", message.header.componentName,
                     fmt::format("{} points with a reserved priority (above {}) refused from {}", reserved,
                                 otp::maximumPriority, message.header.componentName));
    if (refused > 0)
        refusedInput("points beyond the limit", message.header.componentName,
                     fmt::format("{} points beyond {} refused from {}", refused, maximumPoints,
                                 message.header.componentName));
    if (reserved + refused > 0)
        if (const auto delegate = delegate_.lock()) delegate->consumerRefusedPoints(*this, reserved + refused);
}

void OTPConsumer::names(const otp::NameAdvertisement& message) {
    noteProducer(message.header);
    if (!message.response) return;
    for (const auto& name : message.names) {
        // A name for a point not yet held is dropped and has to come with a later response; an
        // unchanged name marks nothing.
        const auto found = points_.find(Address{name.system, name.group, name.number});
        if (found == points_.end() || found->second.point.name == name.name) continue;
        found->second.point.name = name.name;
        changed_.push_back(found->first);
    }
}

void OTPConsumer::tick() {
    // Returning before the timer is armed ends the chain; start() begins a new one.
    if (!server_->isListening()) return;
    const auto now = std::chrono::steady_clock::now();
    const auto before = points_.size();
    std::erase_if(points_, [&](const auto& entry) { return now - entry.second.lastSeen > lossTimeout; });
    // A changed report lists only existing points, so a loss can be told only by a full one.
    if (points_.size() != before) reportAll_ = true;
    if (now - lastAdvertisement_ >= moduleAdvertisementInterval) advertiseModules();
    const auto delegate = delegate_.lock();
    if (reportAll_) {
        std::vector<OTPPoint> all;
        all.reserve(points_.size());
        for (const auto& [address, entry] : points_) all.push_back(entry.point);
        reportAll_ = false;
        changed_.clear();
        if (delegate) delegate->consumerReportedAllPoints(*this, all);
    } else if (!changed_.empty()) {
        // A point updated three times between ticks is listed three times; sorting first is needed
        // because unique only removes neighbours.
        std::sort(changed_.begin(), changed_.end());
        changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
        std::vector<OTPPoint> list;
        for (const auto& address : changed_)
            if (const auto found = points_.find(address); found != points_.end()) list.push_back(found->second.point);
        changed_.clear();
        if (delegate && !list.empty()) delegate->consumerReportedChangedPoints(*this, list);
    }
    // Armed at the end, so ticks cannot overlap and the interval runs from the end of the work.
    timer_ = queue_->asyncAfter(interval_, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->tick();
    });
}

void OTPConsumer::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (const auto delegate = delegate_.lock()) delegate->consumerStopped(*this, error);
}

} // namespace kestrin
