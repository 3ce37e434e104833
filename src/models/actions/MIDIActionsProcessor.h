#pragma once

#include "foundation/QueueLabels.h"
#include "models/actions/ActionsControl.h"
#include "models/actions/ActionsTarget.h"
#include "models/actions/MIDIActionsMap.h"
#include "foundation/SerialQueue.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// Turns received MSC messages into the targets of the show's maps: the first
// map whose command and data bytes equal the message's runs its target on the
// main thread. The same message again within 0.1 s (monotonic clock) is
// dropped. While a map is learning no target runs and every message goes to
// the capture handler instead.
// Maps and received messages are taken over on the processor's own queue;
// their state sits behind a mutex in a block shared with queued work and
// sinks, so any thread reads it and none waits on the queue.
class MIDIActionsProcessor {
public:
    static constexpr const char* queueLabel = QueueLabels::midiActionsProcessor;

    static constexpr std::chrono::milliseconds repeatInterval{100};

    MIDIActionsProcessor();
    // Main thread; what the targets act on.
    void setTargets(ActionsTargets targets);
    // Main thread; where learnt messages go (the show's actions settings).
    void setCaptureHandler(std::function<void(const MIDIShowControl&)> handler);
    // Runs the target on the targets given (main thread).
    static void runTarget(ActionsTarget target, const ActionsTargets& targets);
    // Work already queued keeps the shared state and finishes on its own.
    ~MIDIActionsProcessor() = default;

    // Rebuilds the lookup on the processor's queue. A map with no command, or
    // a data text with no hexadecimal digit, never triggers.
    void updateMaps(std::vector<MIDIActionsMap> maps);
    std::vector<MIDIActionsMap> maps() const;
    void setCapturing(bool capturing);
    // The target the message would run, by the lookup as it is now.
    std::optional<ActionsTarget> target(const MIDIShowControl& message) const;

    // Takes a message over on the processor's queue; any thread.
    void receive(MIDIShowControl message);
    // The last message handled outside capture mode.
    std::optional<MIDIShowControl> lastMSC() const;
    // The target the last handled message matched, if any.
    std::optional<ActionsTarget> lastTarget() const;
    // What handlers hand their messages to: safe to call from any thread, and
    // after the processor is gone (the message is dropped then).
    using Sink = std::function<void(MIDIShowControl)>;
    Sink sink() const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    using Entries = std::vector<std::pair<std::optional<std::vector<std::uint8_t>>, ActionsTarget>>;

    // Shared with queued work and sinks, which may outlive the processor.
    struct State {
        mutable std::mutex mutex;
        std::vector<MIDIActionsMap> maps;
        std::map<MSCCommand, Entries> lookup;
        bool capturing = false;
        std::optional<MIDIShowControl> lastMSC;
        std::optional<ActionsTarget> lastTarget;
        ActionsTargets targets;
        std::function<void(const MIDIShowControl&)> captureHandler;
        // On the queue: the last message handled, for repeats.
        std::optional<std::pair<MIDIShowControl, std::chrono::steady_clock::time_point>> lastHandled;
        std::optional<ActionsTarget> target(const MIDIShowControl& message) const;
    };

    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace kestrin
