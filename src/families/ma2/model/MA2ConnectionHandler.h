#pragma once

#include "families/ma2/model/MA2ActionsInputs.h"
#include "families/ma2/model/MA2Connection.h"
#include "families/ma2/model/MA2Messages.h"
#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/cuefeed/WidgetTurns.h"
#include "models/network/midi/MIDIInput.h"
#include "models/network/services/MIDIService.h"
#include "models/network/transport/UDPServer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kestrin {

// The live half of a grandMA2 connection: MIDI Show Control from UDP
// datagrams on the connection's port (on its interface when one is chosen),
// from the console's MIDI output, or into a virtual MIDI input registered
// with the MIDI service under the handler's tag. Messages of the followed
// device update the cue state of the main executor and every executor; a
// changed or started cue goes to the grandMA2 widgets bound to the
// connection, and every parsed message of the device to the MIDI actions.
// Nothing is received while the connection is disabled.
//
// Hostile input: a datagram or MIDI message that cannot be read is counted
// and dropped without a word; the cue state and what the widgets show stay
// as they were.
//
// Threads: the network model drives the operations on the main thread. The
// socket reports on the class queue "app.kestrinhq.Kestrin.grandMA2ConnectionHandler"
// (shared by every grandMA2 handler), and received MIDI is moved there;
// the device filter and the cue state live there.
class MA2ConnectionHandler : public ConnectionHandlerOf<MA2Connection>,
                             public UDPServerDelegate,
                             public std::enable_shared_from_this<MA2ConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::ma2ConnectionHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    static std::shared_ptr<MA2ConnectionHandler> make(const std::shared_ptr<MA2Connection>& connection,
                                                      NetworkModel* model, std::shared_ptr<MIDIService> service,
                                                      std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                      MA2ActionsInputs inputs);
    ~MA2ConnectionHandler() override;

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // The device filter, without a restart.
    void pushSettings(const Connection& edited) override;
    // On the heartbeat: listens or registers again when it should.
    void revive() override;
    // The kept cue state to the widgets again: elapsed states, then cues.
    void refreshWidgets() override;

    // Taken over on the class queue; a new filter refreshes the widgets.
    void setObservedDeviceID(MSCDeviceID deviceId);

    bool isListening() const { return server_ && server_->isListening(); }
    std::optional<std::uint16_t> boundPort() const { return server_ ? server_->boundPort() : std::nullopt; }
    bool hasMIDIInput() const;
    // Datagrams and MIDI messages refused so far. Any thread.
    std::uint64_t refusedCount() const { return refused_.load(); }
    // A copy of the cue state; waits for the class queue.
    MA2ShowControlState state() const;

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

private:
    MA2ConnectionHandler(const std::shared_ptr<MA2Connection>& connection, NetworkModel* model,
                         std::shared_ptr<MIDIService> service, std::shared_ptr<ConnectionWidgetFeeds> feeds,
                         MA2ActionsInputs inputs);
    void makeServer(const MA2Connection& connection);
    // At creation (MIDI methods): the input the connection asks for.
    void addMIDIInput(const MA2Connection& connection);
    std::optional<std::string> interfaceName() const;
    // Disabled, listening on UDP, or listening once the MIDI input is there.
    void startWith(MA2Connection& connection);
    void startUDP(MA2Connection& connection);
    // What the MIDI input registration is asked for (MIDI methods only).
    MIDIInputRegistration::Request midiRequest(const MA2Connection& connection) const;
    MIDIService::Receiver midiReceiver();
    MIDIService::UniqueIdPersistence midiIdentity() const;
    // A failed registration's log line and event; no output chosen tells nothing.
    static MIDIInputRegistration::Report midiFailed(const MA2Connection& connection);
    static void reportConnected(const MA2Connection& connection);
    void closedOnMain(const std::optional<QString>& error);

    // On the class queue.
    void receiveMIDI(std::span<const std::uint8_t> bytes);
    void receiveShowControl(const MIDIShowControl& message);
    void forwardToActions(const MIDIShowControl& message);
    void refuse();
    // A message's cues to the widgets; while too many turns wait for them,
    // none, and the whole state once they have room.
    void feed(const MA2CueFeed& block);
    // The blocks in one turn, in order.
    void post(std::vector<MA2CueFeed> blocks) const;
    void refreshOnQueue();

    const std::shared_ptr<MIDIService> service_;
    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const MA2ActionsInputs inputs_;
    // Main thread.
    std::shared_ptr<UDPServer> server_;
    MIDIInputRegistration input_;
    // Whether the connection was enabled at the last start or stop; read
    // on the class queue to drop what arrives while it is not.
    std::atomic<bool> receiving_{false};
    std::atomic<std::uint64_t> refused_{0};
    // On the class queue.
    MSCDeviceID observedDeviceID_ = MSCDeviceID::all();
    MA2ShowControlState state_;
    bool toldTableFull_ = false;
    // The turns waiting for the widgets, and whether a refresh waits for
    // them to have room (the cues since are in it).
    WidgetTurns widgetTurns_;
    RoomRefresh roomRefresh_;
};

} // namespace kestrin
