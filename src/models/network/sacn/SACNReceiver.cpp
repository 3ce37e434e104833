#include "models/network/sacn/SACNReceiver.h"

#include "models/network/cuefeed/CueFeedLog.h"
#include "models/network/services/SACNPackets.h"

#include <fmt/format.h>

namespace kestrin {

namespace {
constexpr const char* kindTitle = "sACN";

std::optional<std::string> firstInterface(const std::set<std::string>& interfaces) {
    if (interfaces.empty()) return std::nullopt;
    return *interfaces.begin();
}
} // namespace

std::shared_ptr<SACNReceiver> SACNReceiver::make(std::set<std::string> interfaces, std::uint16_t universe,
                                                 std::shared_ptr<SerialQueue> queue, std::uint16_t port) {
    if (universe < sacn::minimumUniverse || universe > sacn::maximumUniverse) return nullptr;
    auto receiver = std::make_shared<SACNReceiver>(std::move(interfaces), universe, std::move(queue), port);
    receiver->server_->setDelegate(std::weak_ptr<UDPServerDelegate>(receiver));
    return receiver;
}

SACNReceiver::SACNReceiver(std::set<std::string> interfaces, std::uint16_t universe,
                           std::shared_ptr<SerialQueue> queue, std::uint16_t port)
    : universe_(universe), queue_(std::move(queue)),
      server_(std::make_unique<UDPServer>(firstInterface(interfaces), port, std::weak_ptr<UDPServerDelegate>(), queue_)),
      merger_(universe) {
    // Every receiver on the machine shares port 5568.
    try {
        server_->enablePortReuse();
    } catch (const std::exception&) {
    }
}

SACNReceiver::~SACNReceiver() {
    // A released receiver must not keep its socket and membership.
    if (expiry_) expiry_->cancel();
    server_->close();
}

void SACNReceiver::setDelegate(std::weak_ptr<SACNReceiverDelegate> delegate) {
    queue_->sync([&] { delegate_ = std::move(delegate); });
}

std::string SACNReceiver::group() const {
    return fmt::format("239.255.{}.{}", universe_ >> 8, universe_ & 0xFF);
}

void SACNReceiver::start() {
    queue_->sync([&] {
        if (server_->isListening()) return;
        server_->listen(/*anyInterface=*/true);
        try {
            server_->joinMulticastGroup(group());
        } catch (...) {
            server_->close();
            throw;
        }
        scheduleExpiry();
    });
}

void SACNReceiver::stop() noexcept {
    if (expiry_) expiry_->cancel();
    server_->close();
}

bool SACNReceiver::isListening() const { return server_->isListening(); }

void SACNReceiver::setInterfaces(std::set<std::string> interfaces) {
    queue_->sync([&] {
        const bool listening = server_->isListening();
        const auto wanted = firstInterface(interfaces);
        if (!listening) {
            server_->setInterface(wanted);
            return;
        }
        // Leave on the old interface, join on the new one; the socket stays bound.
        try {
            server_->leaveMulticastGroup(group());
        } catch (const std::exception&) {
        }
        server_->setInterface(wanted);
        server_->listen(true);
        server_->joinMulticastGroup(group());
        scheduleExpiry();
    });
}

void SACNReceiver::scheduleExpiry() {
    if (expiry_) expiry_->cancel();
    expiry_ = queue_->asyncAfter(expiryInterval, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->server_->isListening()) return;
        if (self->merger_.expire(sacn::SACNMerger::Clock::now())) self->tell();
        self->scheduleExpiry();
    });
}

void SACNReceiver::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                              const asio::ip::udp::endpoint& sender) {
    const auto read = sacn::readDataPacket(datagram);
    if (const auto* refusal = std::get_if<sacn::PacketRefusal>(&read)) {
        refuse(sacn::refusalText(*refusal), sender);
        return;
    }
    const auto& packet = std::get<sacn::DataPacketView>(read);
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
    refused_.fetch_add(1);
    const std::string source = sender.address().to_string();
    const auto verdict = refusals_.note(reason, source);
    if (verdict.logInFull) Log::cueFeedDatagramDropped(kindTitle, source, reason, group());
    if (verdict.repeats > 0) Log::cueFeedDatagramsDroppedRepeated(kindTitle, verdict.repeats, reason, verdict.source);
}

void SACNReceiver::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (const auto delegate = delegate_.lock()) delegate->receiverSocketClosed(*this, server_->interface(), error);
}

} // namespace kestrin
