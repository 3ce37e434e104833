#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/actions/ActionsControl.h"
#include "models/actions/ActionsSettings.h"
#include "models/network/midi/MIDIMessages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

// Starts and stops recordings from running timecode by the configured
// ranges, start and stop behaviours and delays. A heartbeat on the
// processor's own queue decides (resting while disabled or before any
// timecode came, when there is nothing to decide); requests go to the main thread, and their
// end comes back to the queue, so the queue never waits on the main thread.
// Every field below the mutex is the queue's own.
class TimecodeActionsProcessor {
public:
    static constexpr const char* queueLabel = QueueLabels::timecodeActionsProcessor;
    static constexpr std::chrono::milliseconds defaultHeartbeat{200};
    // No new second for this long (or the stop delay, when longer): stopped.
    static constexpr std::chrono::milliseconds stoppedAfter{400};

    explicit TimecodeActionsProcessor(std::chrono::milliseconds heartbeat = defaultHeartbeat);
    // Lets work already queued finish before the processor goes.
    ~TimecodeActionsProcessor();

    // Main thread; where the requests go.
    void setTargets(ActionsTargets targets);

    // Taken over asynchronously on the processor's queue.
    void apply(const TimecodeActionsSettings& settings);
    void start();
    // Waits for the queue: nothing of the old run survives the call.
    void stop();

    // Any thread; queued, the processor held weakly.
    void receiveTimecode(const MIDITimecode& timecode);
    // What forwarding handlers hold: drops the value once the processor is gone.
    using TimecodeSink = std::function<void(const MIDITimecode&)>;
    TimecodeSink timecodeSink() const;
    // The recording model reports every record button change, synchronously
    // on the queue (it never waits on the main thread); returns the old state.
    RecordButtonState updateRecordingState(RecordButtonState state, RecordActionSource source);

    TimecodeActionsSettings settings() const;
    bool isRunning() const;

    // The ranges as the processor keeps them: empty and inverted ones gone,
    // sorted, duplicates and nested ones dropped; pure.
    static std::vector<TimecodeRange> normalizeRanges(std::vector<TimecodeRange> ranges);

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

private:
    struct State;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace kestrin
