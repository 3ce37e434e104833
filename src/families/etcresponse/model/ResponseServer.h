#pragma once

#include "families/etcresponse/model/ResponseMessages.h"
#include "foundation/SerialQueue.h"
#include "models/network/midi/MIDITimecodeTracker.h"

#include <asio/ip/udp.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

namespace kestrin {

// What a datagram (or the MIDI timecode tracker) gives the server's owner.
using ResponsePacket = std::variant<MIDIShowControl, MIDITimecode, ResponseSMPTETimecodeMessage>;

// The owner of a ResponseServer: called on the server's queue, except a
// tracker report raised by its stop timer, which arrives where that timer
// fires (the same queue here).
class ResponseServerDelegate {
public:
    virtual ~ResponseServerDelegate() = default;
    // A decoded datagram or a tracker report; none when the tracker was reset.
    virtual void receivePacket(const std::optional<ResponsePacket>& packet) = 0;
    // A datagram that was not usable, and who sent it.
    virtual void handleError(ResponseParserError error, const asio::ip::udp::endpoint& sender) = 0;
};

// How an ETC Response connection reads its datagrams: the gateway format and
// terminator every datagram is read with, and the MIDI timecode tracker of
// the MIDI format. The socket is the shared cue-feed transport's; its owner
// hands each datagram to read and tells it of each new bind.
//
// Threads: the socket's queue (the handlers' class queue) carries every
// datagram, the format, terminator and tracker; the setters and
// listeningStarted may be called from any thread and take effect there.
class ResponseServer : public std::enable_shared_from_this<ResponseServer> {
public:
    static std::shared_ptr<ResponseServer> make(ResponseGateway format, ResponseTerminator terminator,
                                                std::shared_ptr<SerialQueue> queue);

    void setDelegate(std::weak_ptr<ResponseServerDelegate> delegate);

    // Taken over on the queue: a new format brings or drops the tracker, a
    // new terminator resets it.
    void setFormat(ResponseGateway format);
    void setTerminator(ResponseTerminator terminator);
    // After the socket started listening: the tracker is reset, which the
    // delegate hears as no timecode.
    void listeningStarted();

    // On the queue: one datagram, told to the delegate.
    void read(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender);

private:
    ResponseServer(ResponseGateway format, ResponseTerminator terminator, std::shared_ptr<SerialQueue> queue);
    std::shared_ptr<MIDITimecodeTracker> makeTracker();
    void resetTracker();
    void report(const std::optional<ResponsePacket>& packet);

    const std::shared_ptr<SerialQueue> queue_;
    // On the queue.
    std::weak_ptr<ResponseServerDelegate> delegate_;
    ResponseGateway format_;
    ResponseTerminator terminator_;
    std::shared_ptr<MIDITimecodeTracker> tracker_; // exactly while the format is midi
};

} // namespace kestrin
