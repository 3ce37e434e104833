/*
 * Starts and stops recording from incoming timecode, by comparing its whole seconds with the
 * configured ranges and by noticing when it stands still. A sink puts timecode on a serial queue,
 * where it is stored with its arrival time; a heartbeat on that queue, which reschedules itself,
 * makes the decisions. Requests go to the main thread and report back to the queue when done,
 * while the recording state comes in through updateRecordingState. Beats need start(), enabled
 * settings and a received timecode, in whichever order these arrive.
 */
#include "models/actions/TimecodeActionsProcessor.h"

#include "foundation/MainQueue.h"

#include <algorithm>

namespace kestrin {

using Clock = std::chrono::steady_clock;

// The mutex covers settings, running and targets, which other threads read or write; the other
// mutable fields are touched on the queue alone. Delayed work holds the state weakly, so a
// scheduled beat does not keep it alive.
struct TimecodeActionsProcessor::State : std::enable_shared_from_this<State> {
    explicit State(std::shared_ptr<SerialQueue> q, std::chrono::milliseconds beat) : queue(std::move(q)), heartbeat(beat) {}

    const std::shared_ptr<SerialQueue> queue;
    const std::chrono::milliseconds heartbeat;

    mutable std::mutex mutex; // for readers on other threads
    TimecodeActionsSettings settings;
    bool running = false;
    ActionsTargets targets;

    // The queue's own.
    std::shared_ptr<WorkItem> heartbeatTask;
    bool isEnabled = false;
    TimecodeStart startBehavior = TimecodeStart::record;
    std::chrono::milliseconds startBehaviorDelay{0};
    std::uint64_t stopBehaviorDelay = 0; // nanoseconds
    std::vector<TimecodeRange> ranges;
    RecordButtonState recordingState = RecordButtonState::stopped;
    // Hours, minutes and seconds without frames, so it changes at most once per second of running
    // timecode.
    std::optional<TimecodeObservation> latestTimecode;
    std::optional<Clock::time_point> latestTimecodeReceived;
    // Equal to latestTimecodeReceived once that second has been judged, which keeps later beats
    // from judging it again.
    std::optional<Clock::time_point> latestTimecodeProcessed;
    // The last full position (frames included) and when it last changed: a
    // second that comes a little late is not a stop while its frames run.
    std::optional<MIDITimecode> latestPosition;
    std::optional<Clock::time_point> latestPositionChanged;
    // Set when something other than this processor starts or stops recording; range decisions then
    // wait until the timecode agrees with the new state or stands still.
    bool waitingForStabilization = false;
    // True from the moment a start or stop is requested until the main thread has handled it, so
    // that beats in between do not request it again.
    bool pendingAction = false;
    std::shared_ptr<WorkItem> pendingTimecodeStartDelayTask;
    // Limits a standstill to one stop request; judging a new second clears it.
    bool stopActioned = false;
    TimecodeStop stopBehavior = TimecodeStop::stop;

    void scheduleHeartbeat() {
        heartbeatTask = queue->asyncAfter(heartbeat, [weak = weak_from_this()] {
            if (auto state = weak.lock()) state->beat();
        });
    }

    void cancelPendingStart() {
        if (pendingTimecodeStartDelayTask) pendingTimecodeStartDelayTask->cancel();
        pendingTimecodeStartDelayTask.reset();
    }

    // Answers whether recording should be running at this second. Both bounds count: with a range
    // from 10:00:00 to 10:05:00, 10:05:00 is still inside. Any start behavior other than record
    // inverts the answer. Without ranges, record accepts every second and the other behavior
    // accepts none.
    bool isInRange(const TimecodeObservation& t) const {
        if (ranges.empty()) return startBehavior == TimecodeStart::record;
        const bool inside =
            std::any_of(ranges.begin(), ranges.end(), [&](const TimecodeRange& r) { return r.lower <= t && t <= r.upper; });
        return startBehavior == TimecodeStart::record ? inside : !inside;
    }

    // With no timecode to judge, or while disabled, a beat decides nothing:
    // the heartbeat rests until a timecode comes or the processor is enabled.
    bool hasWork() const { return isEnabled && latestTimecode.has_value(); }

    void beat() {
        decide();
        if (hasWork()) {
            scheduleHeartbeat();
        } else {
            heartbeatTask.reset();
        }
    }

    // Queue only: a resting heartbeat beats again once there is work.
    void wakeHeartbeat() {
        // A task already held means a beat is due, and a second one would double the rhythm.
        if (heartbeatTask || !hasWork()) return;
        {
            std::lock_guard lock(mutex);
            if (!running) return;
        }
        scheduleHeartbeat();
    }

    // Judges a new second against the ranges while timecode runs, and asks for a stop when it
    // stands still. It does nothing while a request is under way or recording is between states,
    // since the outcome is not known yet.
    void decide() {
        if (!isEnabled || pendingAction || recordingState == RecordButtonState::starting ||
            recordingState == RecordButtonState::stopping || !latestTimecode || !latestTimecodeReceived) {
            return;
        }
        // Only a new second counts: a paused source repeating its frame has stopped.
        const auto elapsed = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - *latestTimecodeReceived).count());
        // The stop delay can lengthen the wait but not shorten it below stoppedAfter; a delay of 0
        // leaves stoppedAfter as the limit.
        const auto limit = std::max<std::uint64_t>(
            stopBehaviorDelay, std::chrono::duration_cast<std::chrono::nanoseconds>(stoppedAfter).count());
        const bool framesHeld = !latestPositionChanged || Clock::now() - *latestPositionChanged >= stoppedAfter;
        const bool stopped = elapsed >= limit && framesHeld;
        if (stopped) waitingForStabilization = false;
        if (waitingForStabilization) {
            // After a manual stop inside a range, the range says record while the state is
            // stopped, so this returns until the timecode leaves the range. A manual start outside
            // the ranges is likewise left running until the timecode enters one.
            if (isInRange(*latestTimecode) != (recordingState == RecordButtonState::started)) return;
            waitingForStabilization = false;
        }
        if (!stopped && latestTimecodeProcessed != latestTimecodeReceived) {
            const bool p = isInRange(*latestTimecode);
            if (recordingState == RecordButtonState::stopped) {
                if (p)
                    scheduleStart();
                else
                    cancelPendingStart();
            } else if (recordingState == RecordButtonState::started && !p) {
                cancelPendingStart();
                pendingAction = true;
                request(false);
            }
            latestTimecodeProcessed = latestTimecodeReceived;
            stopActioned = false;
        }
        if (!stopActioned && stopBehavior == TimecodeStop::stop && stopped &&
            recordingState == RecordButtonState::started) {
            stopActioned = true;
            pendingAction = true;
            request(false);
        }
    }

    // Further seconds in range leave the first deadline in place: with a delay of 3000 ms and
    // entry at second 10, seconds 11 and 12 do not push the start back.
    void scheduleStart() {
        if (pendingTimecodeStartDelayTask) return;
        pendingTimecodeStartDelayTask = queue->asyncAfter(startBehaviorDelay, [weak = weak_from_this()] {
            auto state = weak.lock();
            if (!state) return;
            // Cleared before the check below, so that a later second can schedule a new start even
            // if this one is given up.
            state->pendingTimecodeStartDelayTask.reset();
            if (state->pendingAction) return;
            state->pendingAction = true;
            state->request(true);
        });
    }

    // Runs on the main thread; its end is handed back to the queue.
    void request(bool start) {
        ActionsTargets current;
        {
            // setTargets may run on another thread, so the targets are copied under the lock and
            // used after it is released.
            std::lock_guard lock(mutex);
            current = targets;
        }
        postToMain([weak = weak_from_this(), recording = current.recording, start, q = queue] {
            if (auto control = recording.lock()) {
                if (!start)
                    control->stopRecording(RecordActionSource::timecodeActions);
                else if (!control->isRecording())
                    control->toggleRecording(RecordActionSource::timecodeActions);
            }
            // Posted even when the control is gone; otherwise pendingAction would stay set and
            // block further decisions.
            q->async([weak] {
                if (auto state = weak.lock()) state->pendingAction = false;
            });
        });
    }
};

// Drops empty and reversed ranges, duplicates and ranges contained in the last one kept. Seconds
// 10–20, 10–30, 12–15 and 25–40 become 10–30 and 25–40: overlapping ranges are not merged, as
// isInRange needs just one match.
std::vector<TimecodeRange> TimecodeActionsProcessor::normalizeRanges(std::vector<TimecodeRange> ranges) {
    std::erase_if(ranges, [](const TimecodeRange& r) { return !(r.lower < r.upper); });
    std::sort(ranges.begin(), ranges.end());
    std::vector<TimecodeRange> result;
    for (const auto& range : ranges) {
        if (!result.empty()) {
            auto& last = result.back();
            if (range == last) continue;
            if (range.lower >= last.lower && range.upper <= last.upper) continue;
            if (range.lower == last.lower) {
                last = range;
                continue;
            }
        }
        result.push_back(range);
    }
    return result;
}

TimecodeActionsProcessor::TimecodeActionsProcessor(std::chrono::milliseconds heartbeat)
    : queue_(SerialQueue::named(queueLabel)), state_(std::make_shared<State>(queue_, heartbeat)) {}

TimecodeActionsProcessor::~TimecodeActionsProcessor() {
    // Waits its turn on the queue, so the tasks are not cancelled in the middle of a beat.
    queue_->sync([state = state_] {
        if (state->heartbeatTask) state->heartbeatTask->cancel();
        state->cancelPendingStart();
    });
}

void TimecodeActionsProcessor::setTargets(ActionsTargets targets) {
    std::lock_guard lock(state_->mutex);
    state_->targets = std::move(targets);
}

// Takes effect when the queue reaches it, so settings() may return the previous values for a
// moment.
void TimecodeActionsProcessor::apply(const TimecodeActionsSettings& settings) {
    queue_->async([state = state_, settings] {
        {
            std::lock_guard lock(state->mutex);
            state->settings = settings;
        }
        state->isEnabled = settings.enabled;
        state->startBehavior = settings.start;
        state->startBehaviorDelay = std::chrono::milliseconds(std::max<std::int64_t>(settings.startDelay, 0));
        state->stopBehavior = settings.stop;
        // Beyond what 64 unsigned bits of nanoseconds hold, no delay.
        constexpr std::int64_t largest = 18'446'744'073'709; // milliseconds
        // For example, 2000 ms becomes 2,000,000,000 ns. The bound is checked before multiplying,
        // because one millisecond above it would wrap around.
        state->stopBehaviorDelay = settings.stopDelay >= 1 && settings.stopDelay <= largest
                                       ? static_cast<std::uint64_t>(settings.stopDelay) * 1'000'000u
                                       : 0;
        state->ranges = normalizeRanges(settings.ranges);
        if (!state->isEnabled) {
            state->waitingForStabilization = false;
            state->cancelPendingStart();
        }
        state->wakeHeartbeat();
    });
}

void TimecodeActionsProcessor::start() {
    queue_->async([state = state_] {
        {
            std::lock_guard lock(state->mutex);
            state->running = true;
        }
        state->waitingForStabilization = false;
        state->cancelPendingStart();
        if (state->heartbeatTask) state->heartbeatTask->cancel();
        // wakeHeartbeat returns early while a task is held, so the old one must be let go first.
        // running has to be set by then too.
        state->heartbeatTask.reset();
        state->wakeHeartbeat();
    });
}

// Returns once the queue has forgotten the timecode and cancelled its tasks. Timecode arriving
// later is still stored while enabled, but causes no beat until start().
void TimecodeActionsProcessor::stop() {
    queue_->sync([state = state_] {
        {
            std::lock_guard lock(state->mutex);
            state->running = false;
        }
        if (state->heartbeatTask) state->heartbeatTask->cancel();
        state->heartbeatTask.reset();
        state->latestTimecode.reset();
        state->latestTimecodeReceived.reset();
        state->latestTimecodeProcessed.reset();
        state->latestPosition.reset();
        state->latestPositionChanged.reset();
        state->waitingForStabilization = false;
        state->pendingAction = false;
        state->cancelPendingStart();
    });
}

void TimecodeActionsProcessor::receiveTimecode(const MIDITimecode& timecode) { timecodeSink()(timecode); }

TimecodeActionsProcessor::TimecodeSink TimecodeActionsProcessor::timecodeSink() const {
    // Holds the queue itself but the state weakly, so a sink kept after the processor is gone can
    // still be called and its timecode is dropped.
    return [queue = queue_, weak = std::weak_ptr<State>(state_)](const MIDITimecode& timecode) {
        queue->async([weak, timecode] {
            auto state = weak.lock();
            if (!state || !state->isEnabled) return;
            const auto now = Clock::now();
            const TimecodeObservation t{timecode.h, timecode.m, timecode.s};
            // A repeated second keeps its first arrival time, which is what lets decide() measure
            // a standstill.
            if (state->latestTimecode != t) {
                state->latestTimecode = t;
                state->latestTimecodeReceived = now;
            }
            if (!state->latestPosition || !(*state->latestPosition == timecode)) {
                state->latestPosition = timecode;
                state->latestPositionChanged = now;
            }
            state->wakeHeartbeat();
        });
    };
}

RecordButtonState TimecodeActionsProcessor::updateRecordingState(RecordButtonState next, RecordActionSource source) {
    RecordButtonState old = RecordButtonState::stopped;
    // Runs synchronously because the previous state is returned and the locals are captured by
    // reference.
    queue_->sync([&, state = state_] {
        old = state->recordingState;
        state->recordingState = next;
        // Changes this processor caused already agree with the timecode, so they need no waiting.
        if (source == RecordActionSource::timecodeActions) return;
        const bool started = old == RecordButtonState::stopped &&
                             (next == RecordButtonState::starting || next == RecordButtonState::started);
        const bool stopped = old == RecordButtonState::started &&
                             (next == RecordButtonState::stopping || next == RecordButtonState::stopped);
        if (started || stopped) state->waitingForStabilization = true;
    });
    return old;
}

TimecodeActionsSettings TimecodeActionsProcessor::settings() const {
    std::lock_guard lock(state_->mutex);
    return state_->settings;
}

bool TimecodeActionsProcessor::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
}

} // namespace kestrin
