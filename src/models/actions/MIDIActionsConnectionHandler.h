#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/ActionsConnectionHandler.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/services/MIDIService.h"
#include "models/network/connections/midi/MIDITimecodeTracker.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kestrin {

// The live half of a MIDI actions source: one MIDI input registered with the
// MIDI service under the handler's tag, either a virtual input named after
// the source or a connection to another device's output. Received MIDI Show
// Control messages for the observed device id go to the MIDI actions
// processor. Operations are called on the main thread; received messages are
// decoded on the class queue. The observed device id and the timecode flag
// are atomics written on the class queue; the registration sits behind a
// mutex, and statuses reach the connection through postToMain.
class MIDIActionsConnectionHandler : public ActionsConnectionHandler,
                                     public std::enable_shared_from_this<MIDIActionsConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::midiActionsConnectionHandler;

    static const std::shared_ptr<SerialQueue>& queue();
    // The family's entry in the kind registry.
    static ActionsKindDescriptor descriptor();

    // Registers the input of an enabled source at once; the status reads
    // initialized, disabled, or the registration error. Messages go to the
    // sink (the network model's MIDI actions processor when none is given).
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

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const ActionsConnection& edited) override;
    void revive() override;

    // Whether the service holds the input of the method last registered
    // (or, before any, of the connection's method).
    bool hasInput() const;
    void setObservedDeviceID(std::uint8_t deviceId);
    std::uint8_t observedDeviceID() const { return observedDeviceId_.load(); }
    void setTimecodeActionsObserved(bool observed);
    bool timecodeActionsObserved() const { return timecodeActionsObserved_.load(); }

    // A MIDI Show Control message from raw MIDI bytes; none for anything
    // else or a malformed one.
    static std::optional<MIDIShowControl> decodeMSC(std::span<const std::uint8_t> message);
    // The position the received timecode last gave; waits for the class queue.
    std::optional<MIDITimecode> timecode() const;

private:
    struct Registration {
        MIDIActionsConnection::Method method;
        QString outputEndpoint;
    };

    MIDIActionsConnectionHandler(const std::shared_ptr<MIDIActionsConnection>& connection, NetworkModel* model,
                                 std::shared_ptr<MIDIService> service, MIDIActionsProcessor::Sink sink);
    struct InputSettings {
        MIDIActionsConnection::Method method;
        QString outputEndpoint;
        QString name;
    };
    static InputSettings settingsOf(const MIDIActionsConnection& connection);
    // Adds the input for the method; the status to show. Any thread.
    ConnectionStatus registerInput(const InputSettings& settings);
    void removeInput();
    void postStatus(const ConnectionStatus& status);
    void receive(std::span<const std::uint8_t> message);
    MIDIActionsConnection::Method registeredMethod() const;
    // Made on first use, on the class queue.
    const std::shared_ptr<MIDITimecodeTracker>& tracker();

    const QUuid id_;
    NetworkModel* const networkModel_;
    const std::weak_ptr<MIDIActionsConnection> connection_;
    const QUuid connectionId_;
    const std::shared_ptr<MIDIService> service_;
    const MIDIActionsProcessor::Sink sink_;
    std::atomic<std::uint8_t> observedDeviceId_;
    std::atomic<bool> timecodeActionsObserved_;
    mutable std::mutex mutex_;
    std::optional<Registration> registration_;
    // Held around each add and remove, so a start still queued cannot add
    // an input after a stop or restart took over; both count here.
    std::mutex registrationMutex_;
    std::uint64_t generation_ = 0;
    // Where observed timecode goes (the timecode actions processor).
    std::function<void(const MIDITimecode&)> timecodeSink_;
    // On the class queue.
    std::shared_ptr<MIDITimecodeTracker> tracker_;
    std::optional<MIDITimecode> timecode_;
};

} // namespace kestrin
