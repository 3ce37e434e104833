#pragma once

#include "models/network/transport/OSCStreamFraming.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// Cuts a TCP byte stream into OSC packets, however the bytes arrive split,
// and frames outgoing packets. A SLIP frame larger than maximumFrameSize is
// dropped without being buffered and the stream picks up at the next frame;
// a bad frame costs only itself. A length header beyond maximumFrameSize
// breaks the stream (fault()): no peer of ours sends one, and waiting for
// its bytes would hold the link.
class OSCStreamFramer {
public:
    static constexpr std::size_t maximumFrameSize = std::size_t(1) << 20;
    using FrameHandler = std::function<void(std::span<const std::uint8_t> frame)>;

    static std::unique_ptr<OSCStreamFramer> make(OSCTransportFraming framing);

    virtual ~OSCStreamFramer() = default;

    // Calls onFrame for each frame completed by these bytes, in order. The
    // frame's bytes are valid for the call only.
    virtual void feed(std::span<const std::uint8_t> bytes, const FrameHandler& onFrame) = 0;
    // The bytes to write for one packet.
    virtual std::vector<std::uint8_t> frame(std::span<const std::uint8_t> packet) const = 0;

    // A peer whose replies are larger than the default may be given more room.
    void setMaximumFrameSize(std::size_t size) noexcept { maximumFrameSize_ = size; }
    std::size_t maximumFrameSizeInUse() const noexcept { return maximumFrameSize_; }

    // Frames dropped so far: too large, or (SLIP) cut short by ESC END.
    std::size_t droppedFrames() const noexcept { return droppedFrames_; }
    // Why the stream cannot go on; the owner ends the link. Empty while sound.
    const std::string& fault() const noexcept { return fault_; }

protected:
    std::size_t maximumFrameSize_ = maximumFrameSize;
    std::size_t droppedFrames_ = 0;
    std::string fault_;
};

// A 4-byte big-endian length before every packet. A zero length is an empty
// frame and is skipped; a length beyond maximumFrameSize is a fault, and
// nothing after it is read.
class OSCPacketLengthFramer final : public OSCStreamFramer {
public:
    void feed(std::span<const std::uint8_t> bytes, const FrameHandler& onFrame) override;
    std::vector<std::uint8_t> frame(std::span<const std::uint8_t> packet) const override;

private:
    std::uint8_t header_[4] = {};
    std::size_t headerBytes_ = 0;
    std::size_t wanted_ = 0;   // bytes of the current frame still to come
    std::vector<std::uint8_t> buffer_;
};

// RFC 1055: END 0xC0 closes a frame, ESC 0xDB escapes END (0xDC) and ESC
// (0xDD); ESC before any other byte but END is read as ESC, that byte
// spent. Written with an END before and after each packet (OSC 1.1); empty
// frames are skipped.
class OSCSLIPFramer final : public OSCStreamFramer {
public:
    static constexpr std::uint8_t end = 0xC0;
    static constexpr std::uint8_t esc = 0xDB;
    static constexpr std::uint8_t escEnd = 0xDC;
    static constexpr std::uint8_t escEsc = 0xDD;

    void feed(std::span<const std::uint8_t> bytes, const FrameHandler& onFrame) override;
    std::vector<std::uint8_t> frame(std::span<const std::uint8_t> packet) const override;

private:
    std::vector<std::uint8_t> buffer_;
    bool escaped_ = false;
    bool discarding_ = false; // the current frame is bad or too large: wait for END
};

} // namespace kestrin
