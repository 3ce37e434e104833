#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "families/midi/model/MIDIActionsInputs.h"
#include "families/midi/model/MIDIConnection.h"
#include "models/network/midi/MIDIInput.h"
#include "models/network/midi/MIDITimecodeTracker.h"
#include "models/network/services/MIDIService.h"

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace kestrin {

// The live half of a MIDI connection: one input registered with the MIDI
// service under the handler's tag. Show control that passes the
// connection's filter, and timecode (full frames and quarter frames through
// a tracker), are kept for the widgets and handed to the actions.
//
// Threads: operations are called on the main thread. Received messages are
// moved to the class queue and handled there in arrival order; the filter,
// the timecode flag, the tracker and the two memories are the queue's own.
class MIDIConnectionHandler : public ConnectionHandlerOf<MIDIConnection>,
                              public std::enable_shared_from_this<MIDIConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::midiConnectionHandler;

    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    static std::shared_ptr<MIDIConnectionHandler> make(const std::shared_ptr<MIDIConnection>& connection,
                                                       NetworkModel* model, std::shared_ptr<MIDIService> service,
                                                       MIDIActionsInputs inputs,
                                                       std::shared_ptr<ConnectionWidgetFeeds> feeds = nullptr);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;
    // Shows the widgets bound to the connection what they would have been
    // shown: the message that passes the filter now (or the last that did)
    // and the timecode.
    void refreshWidgets() override;

    bool hasInput() const;
    // What the widgets show; each waits for the class queue.
    std::optional<MIDIShowControl> showControl() const;
    std::optional<MIDITimecode> timecode() const;

private:
    MIDIConnectionHandler(const std::shared_ptr<MIDIConnection>& connection, NetworkModel* model,
                          std::shared_ptr<MIDIService> service, MIDIActionsInputs inputs,
                          std::shared_ptr<ConnectionWidgetFeeds> feeds);
    MIDIInputRegistration::Request request(const MIDIConnection& connection) const;
    MIDIService::Receiver receiver();
    MIDIService::UniqueIdPersistence identity() const;
    // Disabled, or listening once the input is there; the tracker forgets.
    void updateStatus(MIDIConnection& connection);
    // The log line (for an error) and, inside a network model, the event of
    // a failed or missing input.
    MIDIInputRegistration::Report reportFailure(const MIDIConnection& connection) const;
    void receive(std::span<const std::uint8_t> bytes);
    void receiveTimecode(const std::optional<MIDITimecode>& timecode);
    // Class queue: the filter, then (unless forced) the repeat test against
    // the last message that passed; what remains goes to the widgets.
    void handleShowControl(const MIDIShowControl& message, bool force);
    void deliverShowControl(const MIDIShowControl& message) const;
    void deliverTimecode(const std::optional<MIDITimecode>& timecode) const;

    const std::shared_ptr<MIDIService> service_;
    const MIDIActionsInputs inputs_;
    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    MIDIInputRegistration input_;
    // On the class queue.
    MIDIConnectionMSC filter_;
    bool timecodeActionsObserved_ = false;
    std::shared_ptr<MIDITimecodeTracker> tracker_;
    // The last message that passed the filter, and the last received.
    std::optional<MIDIShowControl> showControl_;
    std::optional<MIDIShowControl> receivedShowControl_;
    std::optional<MIDITimecode> timecode_;
};

} // namespace kestrin
