#include "models/network/sacn/SACNReceiver.h"

#include "models/network/cuefeed/CueFeedLog.h"
#include "models/network/sacn/SACNSocketPool.h"
#include "models/network/services/SACNPackets.h"

#include <utility>

namespace kestrin {

namespace {
constexpr const char* kindTitle = "sACN";

std::optional<std::string> firstInterface(const std::set<std::string>& interfaces) {
    if (interfaces.empty()) return std::nullopt;
    return *interfaces.begin();
}

std::uint64_t nextReceiverId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}
} // namespace

std::shared_ptr<SACNReceiver> SACNReceiver::make(std::set<std::string> interfaces, std::uint16_t universe,
                                                 std::shared_ptr<SerialQueue> queue, std::uint16_t port) {
    if (universe < sacn::minimumUniverse || universe > sacn::maximumUniverse) return nullptr;
    return std::make_shared<SACNReceiver>(std::move(interfaces), universe, std::move(queue), port);
}

SACNReceiver::SACNReceiver(std::set<std::string> interfaces, std::uint16_t universe,
                           std::shared_ptr<SerialQueue> queue, std::uint16_t port)
    : universe_(universe), port_(port), queue_(std::move(queue)), id_(nextReceiverId()),
      interface_(firstInterface(interfaces)), merger_(universe) {}

SACNReceiver::~SACNReceiver() {
    // A released receiver must not keep its membership. Posted even on the
    // queue: the last reference may go within the pool's own dispatch.
    if (!pool_) return;
    try {
        queue_->async([pool = std::move(pool_), id = id_] { pool->detach(id); });
    } catch (...) {
    }
}

void SACNReceiver::setDelegate(std::weak_ptr<SACNReceiverDelegate> delegate) {
    queue_->sync([&] { delegate_ = std::move(delegate); });
}

std::optional<std::string> SACNReceiver::interface() const {
    std::lock_guard lock(interfaceMutex_);
    return interface_;
}

void SACNReceiver::attach() {
    auto pool = SACNSocketPool::of(queue_, interface(), port_);
    pool->attach(id_, universe_, weak_from_this());
    pool_ = std::move(pool);
    listening_ = true;
}

bool SACNReceiver::detach() {
    listening_ = false;
    if (!pool_) return false;
    std::exchange(pool_, nullptr)->detach(id_);
    return true;
}

void SACNReceiver::start() {
    queue_->sync([&] {
        if (!pool_) attach();
    });
}

void SACNReceiver::stop() noexcept {
    // Shows at once, as a closed socket did; the group is left on the queue.
    listening_ = false;
    try {
        if (queue_->isCurrent()) {
            if (detach()) reportClosed(std::nullopt);
            return;
        }
        queue_->async([weak = weak_from_this()] {
            const auto self = weak.lock();
            if (self && self->detach()) self->reportClosed(std::nullopt);
        });
    } catch (...) {
    }
}

void SACNReceiver::setInterfaces(std::set<std::string> interfaces) {
    queue_->sync([&] {
        {
            std::lock_guard lock(interfaceMutex_);
            interface_ = firstInterface(interfaces);
        }
        if (!pool_ || SACNSocketPool::of(queue_, interface(), port_) == pool_) return;
        // Leave on the old interface, join on the new one.
        detach();
        try {
            attach();
        } catch (const std::system_error& error) {
            reportClosed(error.code());
            throw;
        } catch (...) {
            reportClosed(std::nullopt);
            throw;
        }
    });
}

void SACNReceiver::reportClosed(const std::optional<std::error_code>& error) {
    // Never from within the caller's own call: a delegate may be the caller.
    queue_->async([weak = weak_from_this(), error] {
        const auto self = weak.lock();
        if (!self) return;
        if (const auto delegate = self->delegate_.lock()) delegate->receiverSocketClosed(*self, self->interface(), error);
    });
}

void SACNReceiver::socketClosed(const std::optional<std::error_code>& error) {
    pool_.reset();
    listening_ = false;
    reportClosed(error);
}

void SACNReceiver::expire(sacn::SACNMerger::Clock::time_point now) {
    if (merger_.expire(now)) tell();
}

void SACNReceiver::take(const sacn::DataPacketView& packet, const asio::ip::udp::endpoint& sender) {
    switch (merger_.receive(packet, sacn::SACNMerger::Clock::now())) {
    case sacn::SACNMerger::Outcome::merged: tell(); break;
    case sacn::SACNMerger::Outcome::outOfSequence: refuse("sequence number ran back", sender); break;
    case sacn::SACNMerger::Outcome::tooManySources: refuse("more than four sources", sender); break;
    case sacn::SACNMerger::Outcome::unchanged:
    case sacn::SACNMerger::Outcome::ignored: break;
    }
}

void SACNReceiver::tell() {
    if (const auto delegate = delegate_.lock()) delegate->receiverMergedData(*this, universe_, merger_.levels());
}

void SACNReceiver::refuse(const char* reason, const asio::ip::udp::endpoint& sender) {
    countRefusal();
    const std::string source = sender.address().to_string();
    const auto verdict = refusals_.note(reason, source);
    if (verdict.logInFull) Log::cueFeedDatagramDropped(kindTitle, source, reason, SACNSocketPool::group(universe_));
    if (verdict.repeats > 0) Log::cueFeedDatagramsDroppedRepeated(kindTitle, verdict.repeats, reason, verdict.source);
}

} // namespace kestrin
