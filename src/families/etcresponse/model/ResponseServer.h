#pragma once

#include "families/etcresponse/model/ResponseMessages.h"
#include "foundation/SerialQueue.h"
#include "models/network/midi/MIDITimecodeTracker.h"
#include "models/network/transport/UDPServer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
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
    // Once per socket, after it closed.
    virtual void serverDidClose(const std::optional<std::error_code>& error) = 0;
};

// The UDP receiver of one ETC Response connection: the socket (port reuse,
// multicast join and leave, on one interface or all), the gateway format and
// terminator every datagram is read with, and the MIDI timecode tracker of
// the MIDI format.
//
// Threads: the socket's queue (the handlers' class queue) carries every
// datagram, the close report, the format, terminator and tracker. listen,
// close, join and leave may be called from any other thread; close shows
// its state (not listening, no groups) at once, so a listen right after it
// binds anew and the late close report of the old socket is told apart by
// the owner seeing the server listen again.
class ResponseServer : public UDPServerDelegate, public std::enable_shared_from_this<ResponseServer> {
public:
    static std::shared_ptr<ResponseServer> make(std::optional<std::string> interfaceName, std::uint16_t port,
                                                ResponseGateway format, ResponseTerminator terminator,
                                                std::shared_ptr<SerialQueue> queue);
    ~ResponseServer() override;

    void setDelegate(std::weak_ptr<ResponseServerDelegate> delegate);

    // Binds (every interface when onAllInterfaces or no interface is set) and
    // receives; nothing while listening. Throws the socket's error. Then the
    // tracker is reset, which the delegate hears as no timecode.
    void listen(bool onAllInterfaces);
    void close() noexcept;
    // Taken over on the queue: a new format brings or drops the tracker, a
    // new terminator resets it.
    void setFormat(ResponseGateway format);
    void setTerminator(ResponseTerminator terminator);
    // Throw UDPServerException (not bound, not joined) or the socket's error.
    void joinMulticastGroup(const std::string& group);
    void leaveMulticastGroup(const std::string& group);
    // Closes; later binds share the port.
    void enablePortReuse();

    bool isListening() const { return udp_->isListening(); }
    std::set<std::string> joinedMulticastGroups() const { return udp_->joinedMulticastGroups(); }
    bool reusePort() const { return udp_->reusePort(); }
    std::optional<std::uint16_t> boundPort() const { return udp_->boundPort(); }
    std::optional<std::string> interface() const { return udp_->interface(); }
    // Each stores, then closes.
    void setInterface(std::optional<std::string> interfaceName) { udp_->setInterface(std::move(interfaceName)); }
    std::uint16_t port() const { return udp_->port(); }
    void setPort(std::uint16_t port) { udp_->setPort(port); }
    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // Datagrams refused so far. Any thread.
    std::uint64_t refusedDatagramCount() const { return refused_.load(); }

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

private:
    ResponseServer(std::optional<std::string> interfaceName, std::uint16_t port, ResponseGateway format,
                   ResponseTerminator terminator, std::shared_ptr<SerialQueue> queue);
    std::shared_ptr<MIDITimecodeTracker> makeTracker();
    void resetTracker();
    void report(const std::optional<ResponsePacket>& packet);

    const std::shared_ptr<SerialQueue> queue_;
    const std::unique_ptr<UDPServer> udp_;
    std::atomic<std::uint64_t> refused_{0};
    // On the queue.
    std::weak_ptr<ResponseServerDelegate> delegate_;
    ResponseGateway format_;
    ResponseTerminator terminator_;
    std::shared_ptr<MIDITimecodeTracker> tracker_; // exactly while the format is midi
};

} // namespace kestrin
