#include "models/network/midi/MIDITimecodeTracker.h"

namespace kestrin {

std::shared_ptr<MIDITimecodeTracker> MIDITimecodeTracker::make(std::shared_ptr<SerialQueue> queue, Delegate delegate,
                                                               Clock clock) {
    if (!clock) clock = [] { return std::chrono::steady_clock::now(); };
    return std::shared_ptr<MIDITimecodeTracker>(
        new MIDITimecodeTracker(std::move(queue), std::move(delegate), std::move(clock)));
}

MIDITimecodeTracker::MIDITimecodeTracker(std::shared_ptr<SerialQueue> queue, Delegate delegate, Clock clock)
    : queue_(std::move(queue)), delegate_(std::move(delegate)), clock_(std::move(clock)) {}

MIDITimecode MIDITimecodeTracker::reportValue() const {
    MIDITimecode value;
    value.h = h_;
    value.m = m_;
    value.s = s_;
    value.f = f_;
    value.frameRate = timecodeFrameRateFromRaw(tcMode_ == noRate ? -1 : tcMode_).value_or(TimecodeFrameRate::invalid);
    value.fractions = f_ / framesPerSecond(value.frameRate);
    return value;
}

void MIDITimecodeTracker::receiveFullFrame(const std::optional<MIDITimecode>& timecode) {
    if (timecode) {
        h_ = timecode->h;
        m_ = timecode->m;
        s_ = timecode->s;
        f_ = timecode->f;
        tcMode_ = static_cast<std::uint8_t>(static_cast<std::int8_t>(timecode->frameRate));
        timeLastFrameReceived_ = clock_();
    } else {
        h_ = m_ = s_ = f_ = 0;
        tcMode_ = 0;
        timeLastFrameReceived_.reset();
    }
    validMask_ = 0;
    // A pending stop timer still fires; it finds the fresh full frame.
    quarterFrameTimer_.reset();
    if (delegate_) delegate_(timecode);
}

void MIDITimecodeTracker::receiveQuarterFrame(std::uint8_t data) {
    const std::uint8_t piece = data >> 4;
    const std::uint8_t n = data & 0x0F;
    if (piece > 7) return;
    switch (piece) {
    case 0: f_ = (f_ & 0xF0) | n; break;
    case 1: f_ = static_cast<std::uint8_t>((f_ & 0x0F) | (n << 4)); break;
    case 2: s_ = (s_ & 0xF0) | n; break;
    case 3: applySecondsHigh(n); return;
    case 4: m_ = (m_ & 0xF0) | n; break;
    case 5: m_ = static_cast<std::uint8_t>((m_ & 0x0F) | (n << 4)); break;
    case 6: h_ = (h_ & 0xF0) | n; break;
    case 7: applyHoursHighAndRate(n); return;
    }
    validMask_ |= static_cast<std::uint8_t>(1u << piece);
}

void MIDITimecodeTracker::applySecondsHigh(std::uint8_t n) {
    s_ = static_cast<std::uint8_t>((s_ & 0x0F) | (n << 4));
    // The minutes follow the seconds on the wire: at the turn of a minute m
    // still holds the previous one until pieces 4 and 5 arrive.
    // The hours come later still, so the turn of an hour carries into them.
    if (s_ == 0 && (f_ == 0 || (f_ == 2 && tcMode_ == 2)) && ++m_ >= 60) {
        m_ = 0;
        h_ = (h_ + 1) % 24;
    }
    validMask_ |= 0x08;
    reportIfComplete();
}

void MIDITimecodeTracker::applyHoursHighAndRate(std::uint8_t n) {
    h_ = static_cast<std::uint8_t>((h_ & 0x0F) | ((n & 1) << 4));
    tcMode_ = (n >> 1) & 0x03;
    // At piece 7 the pieces describe the frame before the current one.
    advanceOneFrame();
    validMask_ |= 0x80;
    reportIfComplete();
}

void MIDITimecodeTracker::advanceOneFrame() {
    const int perSecond = wholeFramesPerSecond(timecodeFrameRateFromRaw(tcMode_).value_or(TimecodeFrameRate::invalid));
    if (perSecond == 0 || f_ + 1 < perSecond) {
        if (f_ < 0xFF) ++f_;
        return;
    }
    f_ = 0;
    if (++s_ < 60) return;
    s_ = 0;
    if (++m_ < 60) {
        // Drop-frame timecode skips frames 0 and 1 at each minute but the tenth.
        if (tcMode_ == 2 && m_ % 10 != 0) f_ = 2;
        return;
    }
    m_ = 0;
    h_ = (h_ + 1) % 24;
}

void MIDITimecodeTracker::reportIfComplete() {
    if (tcMode_ == noRate || validMask_ != 0xFF) return;
    if (delegate_) delegate_(reportValue());
    timeLastFrameReceived_ = clock_();
    if (quarterFrameTimer_) quarterFrameTimer_->cancel();
    quarterFrameTimer_ = queue_->asyncAfter(stopTimerInterval, [weak = weak_from_this()] {
        if (auto tracker = weak.lock()) tracker->quarterFrameTimerFired();
    });
}

void MIDITimecodeTracker::quarterFrameTimerFired() {
    // After a reset the last frame counts as long ago: the pending timer
    // reports the zeroed position and forgets the rate.
    if (!timeLastFrameReceived_ || clock_() - *timeLastFrameReceived_ > stoppedAfter) {
        if (delegate_) delegate_(reportValue());
        tcMode_ = noRate;
        validMask_ = 0;
    }
    quarterFrameTimer_.reset();
}

} // namespace kestrin
