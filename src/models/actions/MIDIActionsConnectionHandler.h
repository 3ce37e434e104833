#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ActionsConnectionHandler.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/services/MIDIService.h"
#include "models/network/midi/MIDIInput.h"
#include "models/network/midi/MIDITimecodeTracker.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// The live half of a MIDI actions source: one MIDI input registered with the
// MIDI service under the handler's tag, either a virtual input named after
// the source with " Actions" after it, or a connection to another device's
// output. Received MIDI Show Control messages that pass the device filter go
// to the MIDI actions processor; received timecode, while the source is
// observed by the timecode actions, goes to the timecode actions processor.
//
// Threads: operations are called on the main thread, which owns the status
// and the registration. Received messages are moved to the class queue and
// handled there in arrival order; the tracker and the last full frame are
// the queue's own. The observed device id and the timecode flag are atomics
// written on the class queue.
class MIDIActionsConnectionHandler : public ActionsConnectionHandler,
                                     public std::enable_shared_from_this<MIDIActionsConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::midiActionsConnectionHandler;
    static constexpr const char* destinationSuffix = " Actions";

    static const std::shared_ptr<SerialQueue>& queue();
    // The family's entry in the kind registry.
    static ActionsKindDescriptor descriptor();

    // The status reads initialized or disabled; the input is registered by
    // the first start. Messages go to the sink (the network model's MIDI actions
    // processor when none is given), timecode to the timecode sink (its
    // timecode actions processor).
    static std::shared_ptr<MIDIActionsConnectionHandler> make(const std::shared_ptr<MIDIActionsConnection>& connection,
                                                             NetworkModel* model,
                                                             std::shared_ptr<MIDIService> service,
                                                             MIDIActionsProcessor::Sink sink = {},
                                                             std::function<void(const MIDITimecode&)> timecodeSink = {});
    ~MIDIActionsConnectionHandler() override = default;

    QUuid id() const override { return id_; }
    NetworkModel* networkModel() const override { return networkModel_; }
    std::shared_ptr<ActionsConnection> connection() const override { return connection_.lock(); }
    QUuid connectionId() const override { return connectionId_; }
    // The tag of the handler's input in the MIDI service.
    QString inputTag() const;
    // The virtual input's name for a source of that name.
    static QString destinationName(const QString& sourceName);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    // Removes the input and adds it again, then starts.
    void restart() override;
    // Clears the timecode tracker; registers the input when it is missing
    // (a failure is only told: the restart that retries shows it) and shows
    // listening once the input of the source's method is there.
    void start() override;
    void stop() override;
    void pushSettings(const ActionsConnection& edited) override;
    void revive() override;

    // Whether the service holds the input of the source's method.
    bool hasInput() const;
    void setObservedDeviceID(std::uint8_t deviceId);
    std::uint8_t observedDeviceID() const { return observedDeviceId_.load(); }
    void setTimecodeActionsObserved(bool observed);
    bool timecodeActionsObserved() const { return timecodeActionsObserved_.load(); }

    // A MIDI Show Control message from raw MIDI bytes; none for anything
    // else or a malformed one.
    static std::optional<MIDIShowControl> decodeMSC(std::span<const std::uint8_t> message);
    // The last full frame received; waits for the class queue.
    std::optional<MIDITimecode> timecode() const;

private:
    MIDIActionsConnectionHandler(const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel* model,
                                 std::shared_ptr<MIDIService> service, MIDIActionsProcessor::Sink sink);
    MIDIInputRegistration::Request request(const MIDIActionsConnection& connection) const;
    MIDIService::Receiver receiver();
    // The log line (for an error) and the event of a failed or missing input.
    MIDIInputRegistration::Report reportFailure(const MIDIActionsConnection& connection) const;
    // The event of a connected one.
    void reportConnected(const MIDIActionsConnection& connection) const;
    // Disabled, or listening once the input of the method is there; the
    // tracker forgets.
    void updateStatus(MIDIActionsConnection& connection);
    void receive(std::span<const std::uint8_t> message);
    void forwardTimecode(const MIDITimecode& timecode) const;

    const QUuid id_;
    NetworkModel* const networkModel_;
    const std::weak_ptr<MIDIActionsConnection> connection_;
    const QUuid connectionId_;
    const std::shared_ptr<MIDIService> service_;
    const MIDIActionsProcessor::Sink sink_;
    std::function<void(const MIDITimecode&)> timecodeSink_;
    std::atomic<std::uint8_t> observedDeviceId_;
    std::atomic<bool> timecodeActionsObserved_;
    MIDIInputRegistration input_;
    // On the class queue.
    std::shared_ptr<MIDITimecodeTracker> tracker_;
    std::optional<MIDITimecode> timecode_;
};

} // namespace kestrin
