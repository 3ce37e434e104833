#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/midi/MIDIMessages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

// Assembles MIDI timecode quarter frames into positions: one report per
// piece 3 and piece 7 once all eight pieces have arrived, full frames as
// they come, and the last position once more when the stream stops.
//
// Threads: the owner calls it on one serial queue, the one given here, on
// which the 0.2 s stop timer fires too; the delegate is called there.
class MIDITimecodeTracker : public std::enable_shared_from_this<MIDITimecodeTracker> {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Delegate = std::function<void(const std::optional<MIDITimecode>&)>;
    static constexpr std::chrono::milliseconds stopTimerInterval{200};
    static constexpr std::chrono::milliseconds stoppedAfter{100};

    static std::shared_ptr<MIDITimecodeTracker> make(std::shared_ptr<SerialQueue> queue, Delegate delegate,
                                                     Clock clock = {});

    void receiveQuarterFrame(std::uint8_t data);
    // None resets the position and the rate.
    void receiveFullFrame(const std::optional<MIDITimecode>& timecode);
    // The timer's body; public so that a test with its own clock can fire it.
    void quarterFrameTimerFired();

    bool isRunning() const { return validMask_ == 0xFF && tcMode_ != noRate; }

private:
    static constexpr std::uint8_t noRate = 0xFF;
    MIDITimecodeTracker(std::shared_ptr<SerialQueue> queue, Delegate delegate, Clock clock);
    MIDITimecode reportValue() const;
    void applySecondsHigh(std::uint8_t nibble);
    void applyHoursHighAndRate(std::uint8_t nibble);
    void reportIfComplete();
    // Frames wrap at the rate and carry into seconds, minutes and hours, so a
    // 25 fps stream never reports frame 25 and no minute reaches 60; a
    // drop-frame minute starts at frame 2.
    void advanceOneFrame();

    const std::shared_ptr<SerialQueue> queue_;
    const Delegate delegate_;
    const Clock clock_;
    std::uint8_t h_ = 0, m_ = 0, s_ = 0, f_ = 0;
    std::uint8_t tcMode_ = 0;
    std::uint8_t validMask_ = 0;
    std::optional<std::chrono::steady_clock::time_point> timeLastFrameReceived_;
    std::shared_ptr<WorkItem> quarterFrameTimer_;
};

} // namespace kestrin
