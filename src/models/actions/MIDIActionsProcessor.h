#pragma once

#include "models/actions/ActionsControl.h"
#include "models/actions/ActionsTarget.h"
#include "models/actions/MIDIActionsMSCMap.h"
#include "foundation/SerialQueue.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// A MIDI Show Control message as the MIDI actions handlers hand it on.
struct MIDIActionsMSCMessage {
    std::uint8_t deviceId = 0;
    MSCCommand command = MSCCommand::go;
    std::optional<QString> cueNumber;
    friend bool operator==(const MIDIActionsMSCMessage&, const MIDIActionsMSCMessage&) = default;
};

// Turns received MSC messages into the actions the show's maps bind them to:
// the map's action names an ActionsTarget, which runs on the main thread. The
// same message again within 0.1 s (monotonic clock) is dropped.
// Maps and received messages are taken over on the processor's own queue;
// their state sits behind a mutex in a block shared with queued work and
// sinks, so any thread reads it and none waits on the queue.
class MIDIActionsProcessor {
public:
    static constexpr const char* queueLabel = "app.kestrinhq.Kestrin.MIDIActionsProcessor";

    static constexpr std::chrono::milliseconds repeatInterval{100};

    MIDIActionsProcessor();
    // Main thread; what the targets act on.
    void setTargets(ActionsTargets targets);
    // Runs the target on the targets given (main thread).
    static void runTarget(ActionsTarget target, const ActionsTargets& targets);
    // Work already queued keeps the shared state and finishes on its own.
    ~MIDIActionsProcessor() = default;

    // Replaces the maps and rebuilds the lookup, on the processor's queue.
    void updateMaps(std::vector<MIDIActionsMSCMap> maps);
    std::vector<MIDIActionsMSCMap> maps() const;
    // The action bound to the command and cue: a map for that cue wins over
    // one for any cue.
    std::optional<QString> action(MSCCommand command, const std::optional<QString>& cueNumber) const;

    // Takes a message over on the processor's queue; any thread.
    void receive(MIDIActionsMSCMessage message);
    std::optional<MIDIActionsMSCMessage> lastMSC() const;
    // The action the last received message matched, if any.
    std::optional<QString> lastAction() const;
    // What handlers hand their messages to: safe to call from any thread, and
    // after the processor is gone (the message is dropped then).
    using Sink = std::function<void(MIDIActionsMSCMessage)>;
    Sink sink() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    using Key = std::pair<MSCCommand, std::optional<QString>>;

    // Shared with queued work and sinks, which may outlive the processor.
    struct State {
        mutable std::mutex mutex;
        std::vector<MIDIActionsMSCMap> maps;
        std::map<Key, QString> lookup;
        std::optional<MIDIActionsMSCMessage> lastMSC;
        std::optional<QString> lastAction;
        ActionsTargets targets;
        // On the queue: the last message handled, for repeats.
        std::optional<std::pair<MIDIActionsMSCMessage, std::chrono::steady_clock::time_point>> lastHandled;
        std::optional<QString> action(MSCCommand command, const std::optional<QString>& cueNumber) const;
    };

    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace kestrin
