#include "families/etcresponse/model/ResponseServer.h"

namespace kestrin {

std::shared_ptr<ResponseServer> ResponseServer::make(std::optional<std::string> interfaceName, std::uint16_t port,
                                                     ResponseGateway format, ResponseTerminator terminator,
                                                     std::shared_ptr<SerialQueue> queue) {
    std::shared_ptr<ResponseServer> server(
        new ResponseServer(std::move(interfaceName), port, format, terminator, std::move(queue)));
    server->udp_->setDelegate(std::weak_ptr<UDPServerDelegate>(server));
    if (format == ResponseGateway::midi) server->tracker_ = server->makeTracker();
    return server;
}

ResponseServer::ResponseServer(std::optional<std::string> interfaceName, std::uint16_t port, ResponseGateway format,
                               ResponseTerminator terminator, std::shared_ptr<SerialQueue> queue)
    : queue_(std::move(queue)),
      udp_(std::make_unique<UDPServer>(std::move(interfaceName), port, std::weak_ptr<UDPServerDelegate>(), queue_)),
      format_(format), terminator_(terminator) {}

// The socket detaches at once and closes on the queue.
ResponseServer::~ResponseServer() = default;

std::shared_ptr<MIDITimecodeTracker> ResponseServer::makeTracker() {
    return MIDITimecodeTracker::make(queue_, [weak = weak_from_this()](const std::optional<MIDITimecode>& timecode) {
        const auto self = weak.lock();
        if (!self) return;
        self->report(timecode ? std::optional<ResponsePacket>(*timecode) : std::nullopt);
    });
}

void ResponseServer::setDelegate(std::weak_ptr<ResponseServerDelegate> delegate) {
    queue_->async([weak = weak_from_this(), delegate = std::move(delegate)] {
        if (const auto self = weak.lock()) self->delegate_ = delegate;
    });
}

void ResponseServer::listen(bool onAllInterfaces) {
    if (udp_->isListening()) return;
    udp_->listen(onAllInterfaces);
    queue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->resetTracker();
    });
}

void ResponseServer::close() noexcept { udp_->close(); }

void ResponseServer::setFormat(ResponseGateway format) {
    queue_->async([weak = weak_from_this(), format] {
        const auto self = weak.lock();
        if (!self || self->format_ == format) return;
        self->tracker_ = format == ResponseGateway::midi ? self->makeTracker() : nullptr;
        self->format_ = format;
    });
}

void ResponseServer::setTerminator(ResponseTerminator terminator) {
    queue_->async([weak = weak_from_this(), terminator] {
        const auto self = weak.lock();
        if (!self || self->terminator_ == terminator) return;
        self->terminator_ = terminator;
        self->resetTracker();
    });
}

void ResponseServer::joinMulticastGroup(const std::string& group) { udp_->joinMulticastGroup(group); }
void ResponseServer::leaveMulticastGroup(const std::string& group) { udp_->leaveMulticastGroup(group); }
void ResponseServer::enablePortReuse() { udp_->enablePortReuse(); }

// On the queue.
void ResponseServer::resetTracker() {
    if (tracker_) tracker_->receiveFullFrame(std::nullopt);
}

void ResponseServer::report(const std::optional<ResponsePacket>& packet) {
    if (const auto delegate = delegate_.lock()) delegate->receivePacket(packet);
}

void ResponseServer::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                const asio::ip::udp::endpoint& sender) {
    auto result = readResponseDatagram(datagram, format_, terminator_);
    if (const auto* error = std::get_if<ResponseParserError>(&result)) {
        refused_.fetch_add(1);
        if (const auto delegate = delegate_.lock()) delegate->handleError(*error, sender);
        return;
    }
    if (const auto* quarter = std::get_if<ResponseQuarterFrame>(&result)) {
        // The tracker reports when a position is complete.
        if (tracker_) tracker_->receiveQuarterFrame(quarter->data);
        return;
    }
    if (auto* message = std::get_if<MIDIShowControl>(&result)) {
        report(ResponsePacket(std::move(*message)));
    } else if (const auto* smpte = std::get_if<ResponseSMPTETimecodeMessage>(&result)) {
        report(ResponsePacket(*smpte));
    }
}

void ResponseServer::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (const auto delegate = delegate_.lock()) delegate->serverDidClose(error);
}

} // namespace kestrin
