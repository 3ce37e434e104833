#pragma once

#include "families/etcresponse/model/ETCResponseActionsInputs.h"
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "families/etcresponse/model/ResponseServer.h"
#include "foundation/LogRepeatFilter.h"
#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/cuefeed/CueFeedConnectionHandler.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an ETC Response connection: the shared cue-feed
// transport, bound to the chosen interface unless the connection is
// multicast, its group joined as isMulticast says; its Response server, which
// reads each datagram in the gateway's format; the show-control filter, the last show-control message and timecode handed to
// the ETC Response widgets bound to the connection, the show control that
// passes the filter handed to the MIDI actions and, when asked, the timecode
// to the timecode actions; and the connection's status with its log lines
// and events.
//
// Hostile input: a datagram that cannot be read is counted and dropped; its
// error is logged when it differs from the last one logged, at most once per
// interval for one kind and sender (repeats are summarised), and what the
// widgets show stays as it was.
//
// Threads: the transport's; the network model drives the operations on the
// main thread. The socket reports on the class queue
// "app.kestrinhq.Kestrin.ETCResponseConnectionHandler" (shared by every ETC
// Response handler), where datagrams are read and the filter, the messages,
// the timecode and the error memory live.
class ETCResponseConnectionHandler : public CueFeedConnectionHandler,
                                     public ResponseServerDelegate,
                                     public std::enable_shared_from_this<ETCResponseConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::etcResponseConnectionHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    static std::shared_ptr<ETCResponseConnectionHandler> make(const std::shared_ptr<ETCResponseConnection>& connection,
                                                              NetworkModel* model,
                                                              std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                              ETCResponseActionsInputs inputs);
    ~ETCResponseConnectionHandler() override;

    // Group, format, terminator, filter and the timecode flag, without a restart.
    void pushSettings(const Connection& edited) override;
    // The kept show-control message and timecode to the widgets again.
    void refreshWidgets() override;

    // Taken over on the class queue.
    void setShowControlFilter(const ETCResponseConnectionMSC& filter);
    void setTimecodeActionsObserved(bool observed);


    // What the widgets were last handed; each waits for the class queue.
    std::optional<MIDIShowControl> showControl() const;
    std::optional<TimecodeMessage> timecode() const;
    // On the class queue.
    void setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval);

    void receivePacket(const std::optional<ResponsePacket>& packet) override;
    void handleError(ResponseParserError error, const asio::ip::udp::endpoint& sender) override;

protected:
    void readDatagram(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) override;
    // A multicast connection binds on every interface, else on its own.
    bool bindsEveryInterface(const CueFeedConnection& connection) const override;
    // hostname while isMulticast, else no group.
    std::optional<QString> multicastGroupOf(const CueFeedConnection& connection) const override;
    void didStartListening() override;
    // Its show control drives the actions: every datagram is read.
    bool holdsBackWhileWidgetsAreBehind() const override { return false; }

private:
    using KeptTimecode = std::variant<MIDITimecode, ResponseSMPTETimecodeMessage>;

    ETCResponseConnectionHandler(const std::shared_ptr<ETCResponseConnection>& connection, NetworkModel* model,
                                 std::shared_ptr<ConnectionWidgetFeeds> feeds, ETCResponseActionsInputs inputs);
    // On the class queue.
    void refreshOnQueue();
    void applyShowControl(const MIDIShowControl& message, bool force);
    void forwardShowControl(const MIDIShowControl& message);
    void forwardTimecode(const MIDITimecode& timecode);
    void receiveTimecode(const std::optional<KeptTimecode>& timecode);
    void updateShowControlWidgets(const MIDIShowControl& message) const;
    void updateTimecodeWidgets(const std::optional<KeptTimecode>& timecode) const;

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const ETCResponseActionsInputs inputs_;
    const std::shared_ptr<ResponseServer> server_;
    // The widgets show the latest of each: one turn of each waits at most.
    LatestWidgetTurn<MIDIShowControl> showControlTurn_;
    LatestWidgetTurn<std::optional<TimecodeMessage>> timecodeTurn_;
    // On the class queue.
    ETCResponseConnectionMSC filter_;
    bool timecodeActionsObserved_ = false;
    std::optional<MIDIShowControl> receivedShowControl_;
    std::optional<MIDIShowControl> showControl_;
    std::optional<KeptTimecode> timecode_;
    std::optional<std::string> errorMessage_;
    LogRepeatFilter refusals_;
};

} // namespace kestrin
