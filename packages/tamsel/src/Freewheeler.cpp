#include "tamsel/Freewheeler.h"

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

double seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Halves away from zero.
double roundedRatio(double value) { return std::round(value); }

} // namespace

double TimecodeFrameAndRate::value() const {
    return static_cast<double>(frame.hours) * 3600 + static_cast<double>(frame.minutes) * 60 +
           static_cast<double>(frame.seconds) + static_cast<double>(frame.frame) / framesPerSecond;
}

namespace {

// Drop-frame numbering leaves out the first labels of every minute but each
// tenth: two at 30 frames a second, four at 60. No other count drops any.
unsigned droppedLabels(bool dropFrame, unsigned framesInSecond) {
    if (!dropFrame || framesInSecond % 30 != 0) return 0;
    return framesInSecond / 15;
}

} // namespace

TimecodeFrameAndRate TimecodeFrameAndRate::next(bool errorCorrected) const {
    // An integer count carried at the rate: adding intervals to a value in
    // seconds drifts and can name a frame equal to the rate.
    const double whole = std::round(framesPerSecond);
    const auto framesInSecond = whole >= 1 && whole <= 255 ? static_cast<unsigned>(whole) : 1u;
    TimecodeFrameAndRate result = *this;
    result.frame.errorCorrected = errorCorrected;
    unsigned number = static_cast<unsigned>(frame.frame) + 1;
    if (number < framesInSecond) {
        result.frame.frame = static_cast<std::uint8_t>(number);
        return result;
    }
    result.frame.frame = 0;
    if (frame.seconds + 1 < 60) {
        result.frame.seconds = static_cast<std::uint8_t>(frame.seconds + 1);
        return result;
    }
    result.frame.seconds = 0;
    if (frame.minutes + 1 < 60) {
        result.frame.minutes = static_cast<std::uint8_t>(frame.minutes + 1);
        // A label drop-frame timecode never shows is never made up either.
        if (result.frame.minutes % 10 != 0)
            result.frame.frame = static_cast<std::uint8_t>(droppedLabels(frame.dropFrame, framesInSecond));
        return result;
    }
    result.frame.minutes = 0;
    // Past 255 hours of freewheeling the hour count starts again at 0.
    result.frame.hours = static_cast<std::uint8_t>(frame.hours + 1);
    return result;
}

Freewheeler::Freewheeler(std::mutex& activeLock, std::shared_ptr<FreewheelScheduler> scheduler)
    : activeLock_(activeLock), scheduler_(std::move(scheduler)) {}

Freewheeler::~Freewheeler() {
    scheduler_->sync([this] { stopTimer(); });
}

bool Freewheeler::active() const {
    std::lock_guard lock(activeLock_);
    return active_;
}

void Freewheeler::setActive(bool active) {
    {
        std::lock_guard lock(activeLock_);
        active_ = active;
    }
    if (!active) {
        // On the freewheeler's thread, so that no tick is halfway through.
        scheduler_->sync([this] {
            stopTimer();
            frameHistory_.clear();
        });
    }
}

void Freewheeler::receive(const TimecodeFrameAndRate& frame, std::chrono::nanoseconds age) {
    scheduler_->sync([&] {
        const auto now = scheduler_->now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
        process(frame, false, now);
    });
}

std::vector<Freewheeler::HistoricFrame> Freewheeler::frameHistory() const {
    std::vector<HistoricFrame> history;
    scheduler_->sync([&] { history = frameHistory_; });
    return history;
}

std::optional<double> Freewheeler::timerValue() const {
    std::optional<double> value;
    scheduler_->sync([&] {
        if (timerFrame_) {
            value = timerFrame_->value();
        }
    });
    return value;
}

void Freewheeler::report(const FreewheelError& error) {
    auto* target = receiver();
    if (numberFramesToFreewheel() != 0 && target != nullptr) {
        target->receiveFreewheelError(SMPTEError::freewheeler(error));
    }
}

std::size_t Freewheeler::consecutiveFreewheeledCount() const {
    std::size_t count = 0;
    for (auto it = frameHistory_.rbegin(); it != frameHistory_.rend() && it->freewheeled; ++it) {
        ++count;
    }
    return count;
}

bool Freewheeler::isWithinTimeMargin(FreewheelScheduler::TimePoint processingTime, FreewheelScheduler::TimePoint expected,
                                     double interval) {
    if (std::fabs(seconds(expected - processingTime)) / interval <= marginOfErrorAsRatioOfInterval) {
        return true;
    }
    report(FreewheelError::timeMarginOfError(scheduler_->referenceDateSeconds(processingTime),
                                             scheduler_->referenceDateSeconds(expected)));
    return false;
}

bool Freewheeler::isWithinValueMargin(double value, double expected, double interval) {
    if (std::fabs(expected - value) / interval <= marginOfErrorAsRatioOfInterval) {
        return true;
    }
    report(FreewheelError::valueMarginOfError(value, expected));
    return false;
}

void Freewheeler::emit(const TimecodeFrameAndRate& frame, FreewheelScheduler::TimePoint date, bool freewheeled) {
    if (auto* target = receiver()) {
        target->receiveFreewheelFrame(frame);
    }
    frameHistory_.push_back({frame, date, freewheeled});
    if (frameHistory_.size() > maximumHistory) {
        frameHistory_.erase(frameHistory_.begin(), frameHistory_.begin() + historyTrim);
    }
    startTimer(frame.next(false), date);
}

void Freewheeler::startTimer(const TimecodeFrameAndRate& next, FreewheelScheduler::TimePoint date) {
    timerFrame_ = next;
    if (timer_) {
        // A running timer keeps its first deadline and its period.
        return;
    }
    const double seconds = next.interval();
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 3600) {
        return; // no rate to keep time by
    }
    const auto interval = std::chrono::nanoseconds(std::max<std::int64_t>(1000, std::llround(seconds * 1e9)));
    // One interval after the frame was in the audio, which for frames read
    // together from one buffer is earlier than now.
    timer_ = scheduler_->startTimer(date + interval, interval, [this] { timerFired(); });
}

void Freewheeler::stopTimer() {
    if (timer_) {
        scheduler_->cancelTimer(*timer_);
        timer_.reset();
    }
}

void Freewheeler::timerFired() {
    if (!timerFrame_) {
        return;
    }
    TimecodeFrameAndRate made = *timerFrame_;
    made.frame.errorCorrected = consecutiveFreewheeledCount() > 0;
    timerFrame_ = made.next(false);
    process(made, true, scheduler_->now());
}

void Freewheeler::process(const TimecodeFrameAndRate& frame, bool freewheeled, FreewheelScheduler::TimePoint now) {
    const std::size_t consecutive = consecutiveFreewheeledCount();
    const std::uint64_t limit = numberFramesToFreewheel();
    if (consecutive >= limit) {
        stopTimer();
        if (freewheeled) {
            report(FreewheelError::exceededFrameLimit(limit));
            return;
        }
        emit(frame, now, false);
        report(FreewheelError::restarted());
        return;
    }
    if (!frameHistory_.empty()) {
        const HistoricFrame& last = frameHistory_.back();
        if (std::fabs(last.frame.value() - frame.value()) * last.frame.framesPerSecond < marginOfErrorAsRatioOfInterval) {
            if (!freewheeled && last.freewheeled) {
                // The receiver already has a frame of this value.
                frameHistory_.back() = HistoricFrame{frame, now, false};
            }
            return;
        }
    }
    if (frameHistory_.empty()) {
        emit(frame, now, freewheeled);
        return;
    }
    const TimecodeFrameAndRate last = frameHistory_.back().frame;
    const auto expectedDate = frameHistory_.back().date +
                              std::chrono::duration_cast<FreewheelScheduler::TimePoint::duration>(
                                  std::chrono::duration<double>(1.0 / last.framesPerSecond));
    // The label after the last one: across a drop-frame minute that is two
    // frames further on in label seconds than one interval.
    const double expected = last.next(false).value();
    const double interval = last.interval();
    const double value = frame.value();
    if (isWithinTimeMargin(now, expectedDate, interval) && isWithinValueMargin(value, expected, interval)) {
        emit(frame, now, freewheeled);
        return;
    }
    const double difference = value - expected;
    const double late = seconds(now - expectedDate);
    if (difference / interval > 0 && late / interval > 0 &&
        roundedRatio(difference / interval) == roundedRatio(late / interval)) {
        report(FreewheelError::skippedToFuture(value, difference));
        emit(frame, now, freewheeled);
    }
}

} // namespace tamsel
