#include "families/etcresponse/model/ResponseServer.h"

namespace kestrin {

std::shared_ptr<ResponseServer> ResponseServer::make(ResponseGateway format, ResponseTerminator terminator,
                                                     std::shared_ptr<SerialQueue> queue) {
    std::shared_ptr<ResponseServer> server(new ResponseServer(format, terminator, std::move(queue)));
    if (format == ResponseGateway::midi) server->tracker_ = server->makeTracker();
    return server;
}

ResponseServer::ResponseServer(ResponseGateway format, ResponseTerminator terminator,
                               std::shared_ptr<SerialQueue> queue)
    : queue_(std::move(queue)), format_(format), terminator_(terminator) {}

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

void ResponseServer::listeningStarted() {
    queue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->resetTracker();
    });
}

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

// On the queue.
void ResponseServer::resetTracker() {
    if (tracker_) tracker_->receiveFullFrame(std::nullopt);
}

void ResponseServer::report(const std::optional<ResponsePacket>& packet) {
    if (const auto delegate = delegate_.lock()) delegate->receivePacket(packet);
}

void ResponseServer::read(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    auto result = readResponseDatagram(datagram, format_, terminator_);
    if (const auto* error = std::get_if<ResponseParserError>(&result)) {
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

} // namespace kestrin
