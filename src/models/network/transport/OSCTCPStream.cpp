#include "models/network/transport/OSCTCPStream.h"

#include "models/network/NetworkLog.h"
#include "models/network/osc/OSCPacketView.h"

#include <fmt/format.h>

#include <asio/write.hpp>

#include <algorithm>
#include <stdexcept>

namespace kestrin {

OSCTCPStream::OSCTCPStream(asio::ip::tcp::socket socket, OSCTransportFraming framing, std::shared_ptr<SerialQueue> queue,
                           std::weak_ptr<OSCTCPDelegate> delegate, ClosedHandler onClosed,
                           std::size_t maximumPacketSize, OSCDecodeFailures decodeFailures)
    : socket_(std::move(socket)), framer_(OSCStreamFramer::make(framing)), queue_(std::move(queue)),
      delegate_(std::move(delegate)), onClosed_(std::move(onClosed)), maximumPacketSize_(maximumPacketSize),
      decodeFailures_(decodeFailures), readBuffer_(readSize) {
    framer_->setMaximumFrameSize(std::max(maximumPacketSize_, OSCStreamFramer::maximumFrameSize));
    std::error_code ec;
    peer_ = socket_.remote_endpoint(ec);
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

void OSCTCPStream::start() {
    if (auto delegate = delegate_.lock()) {
        delegate->didConnect(peer_);
    }
    readMore();
}

void OSCTCPStream::readMore() {
    socket_.async_read_some(asio::buffer(readBuffer_),
                            queue_->bind([self = shared_from_this()](const std::error_code& ec, std::size_t size) {
        if (!self->open_) {
            return;
        }
        if (ec) {
            // An orderly end from the peer is no failure.
            if (ec != asio::error::eof)
                if (const auto delegate = self->delegate_.lock()) delegate->didFailToReceive(ec, self->peer_);
            self->finish(ec == asio::error::eof ? std::nullopt : std::optional<std::error_code>(ec));
            return;
        }
        self->lastReceived_ = std::chrono::steady_clock::now();
        const auto delegate = self->delegate_.lock();
        bool toldThisRead = false;
        self->framer_->feed(std::span<const std::uint8_t>(self->readBuffer_.data(), size),
                            [&](std::span<const std::uint8_t> frame) {
            if (!delegate) {
                return;
            }
            // Checked without throwing: a peer streaming garbage costs no exceptions.
            OSCDecodeFailure failure;
            if (const auto packet = viewOSCPacket(frame, &failure, self->maximumPacketSize_)) {
                delegate->didReceivePacket(packet->toPacket(), self->peer_);
            } else if (!toldThisRead || self->decodeFailures_ == OSCDecodeFailures::eachFrame) {
                toldThisRead = true;
                delegate->didFailToDecodeData(failure.error(), size, self->peer_);
            }
        });
        if (self->open_ && !self->framer_->fault().empty()) {
            // The stream cannot be followed past this point: ended like a
            // broken link, so the owner reconnects.
            Log::oscError(fmt::format("Closing the OSC TCP link with {}:{}: {}", self->peer_.address().to_string(),
                                      self->peer_.port(), self->framer_->fault()));
            self->finish(std::make_error_code(std::errc::message_size));
            return;
        }
        if (self->open_) {
            self->readMore();
        }
    }));
}

void OSCTCPStream::send(std::vector<std::uint8_t> packetBytes, SendFailed failed) {
    if (!open_) {
        if (failed) failed(asio::error::not_connected);
        return;
    }
    std::vector<std::uint8_t> framed;
    try {
        framed = framer_->frame(packetBytes);
    } catch (const std::length_error&) {
        if (failed) failed(std::make_error_code(std::errc::message_size));
        return;
    }
    writes_.push_back({std::move(framed), std::move(failed)});
    if (!writing_) {
        writeNext();
    }
}

void OSCTCPStream::writeNext() {
    if (writes_.empty() || !open_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writes_.front().bytes),
                      queue_->bind([self = shared_from_this()](const std::error_code& ec, std::size_t) {
        if (!self->open_) {
            return;
        }
        if (ec) {
            self->finish(ec);
            return;
        }
        self->writes_.pop_front();
        self->writeNext();
    }));
}

void OSCTCPStream::close() {
    if (open_) {
        finish(std::nullopt);
    }
}

void OSCTCPStream::finish(const std::optional<std::error_code>& error) {
    open_ = false;
    // What was not written hears why: the link's error, or its closing.
    auto unwritten = std::move(writes_);
    writes_.clear();
    for (auto& write : unwritten)
        if (write.failed) write.failed(error.value_or(asio::error::operation_aborted));
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // The owner forgets the stream before the delegate hears of the
    // disconnect, so that the delegate sees the client count without it.
    const auto self = shared_from_this();
    if (onClosed_) {
        auto onClosed = std::move(onClosed_);
        onClosed(*this);
    }
    if (auto delegate = delegate_.lock()) {
        delegate->didDisconnect(peer_, error);
    }
}

} // namespace kestrin
