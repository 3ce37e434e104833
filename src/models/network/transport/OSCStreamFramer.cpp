#include "models/network/transport/OSCStreamFramer.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace kestrin {

std::unique_ptr<OSCStreamFramer> OSCStreamFramer::make(OSCTransportFraming framing) {
    switch (framing) {
    case OSCTransportFraming::packetLengthHeader:
        return std::make_unique<OSCPacketLengthFramer>();
    case OSCTransportFraming::slip:
        return std::make_unique<OSCSLIPFramer>();
    }
    return std::make_unique<OSCPacketLengthFramer>();
}

void OSCPacketLengthFramer::feed(std::span<const std::uint8_t> bytes, const FrameHandler& onFrame) {
    std::size_t at = 0;
    while (at < bytes.size() && fault_.empty()) {
        if (wanted_ == 0) {
            header_[headerBytes_++] = bytes[at++];
            if (headerBytes_ < 4) {
                continue;
            }
            headerBytes_ = 0;
            wanted_ = (std::size_t(header_[0]) << 24) | (std::size_t(header_[1]) << 16) |
                      (std::size_t(header_[2]) << 8) | std::size_t(header_[3]);
            if (wanted_ > maximumFrameSize_) {
                ++droppedFrames_;
                fault_ = fmt::format("a packet length of {} bytes is beyond the largest packet of {} bytes", wanted_,
                                     maximumFrameSize_);
                wanted_ = 0;
                return;
            }
            buffer_.clear();
            continue;
        }
        const std::size_t take = std::min(wanted_, bytes.size() - at);
        buffer_.insert(buffer_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
        wanted_ -= take;
        if (wanted_ == 0) {
            onFrame(buffer_);
            buffer_.clear();
        }
    }
}

std::vector<std::uint8_t> OSCPacketLengthFramer::frame(std::span<const std::uint8_t> packet) const {
    if (packet.size() > maximumFrameSize_) {
        throw std::length_error("OSC packet larger than a stream frame");
    }
    std::vector<std::uint8_t> out;
    out.reserve(packet.size() + 4);
    const auto size = static_cast<std::uint32_t>(packet.size());
    out.push_back(static_cast<std::uint8_t>(size >> 24));
    out.push_back(static_cast<std::uint8_t>(size >> 16));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

void OSCSLIPFramer::feed(std::span<const std::uint8_t> bytes, const FrameHandler& onFrame) {
    for (const std::uint8_t byte : bytes) {
        if (byte == end) {
            // END always closes the frame, so a bad frame never swallows the next.
            if (!discarding_ && !escaped_ && !buffer_.empty()) {
                onFrame(buffer_);
            } else if (escaped_ && !discarding_) {
                ++droppedFrames_; // ESC END: the frame was cut short
            }
            buffer_.clear();
            escaped_ = false;
            discarding_ = false;
            continue;
        }
        if (discarding_) {
            continue;
        }
        std::uint8_t value = byte;
        if (escaped_) {
            escaped_ = false;
            // ESC then any byte but ESC_END stands for ESC itself; the byte
            // after it is spent, wherever the stream was cut.
            value = byte == escEnd ? end : esc;
        } else if (byte == esc) {
            escaped_ = true;
            continue;
        }
        if (buffer_.size() >= maximumFrameSize_) {
            ++droppedFrames_;
            discarding_ = true;
            buffer_.clear();
            buffer_.shrink_to_fit();
            continue;
        }
        buffer_.push_back(value);
    }
}

std::vector<std::uint8_t> OSCSLIPFramer::frame(std::span<const std::uint8_t> packet) const {
    if (packet.size() > maximumFrameSize_) {
        throw std::length_error("OSC packet larger than a stream frame");
    }
    std::vector<std::uint8_t> out;
    out.reserve(packet.size() + packet.size() / 8 + 2);
    out.push_back(end);
    for (const std::uint8_t byte : packet) {
        if (byte == end) {
            out.push_back(esc);
            out.push_back(escEnd);
        } else if (byte == esc) {
            out.push_back(esc);
            out.push_back(escEsc);
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(end);
    return out;
}

} // namespace kestrin
