/*
 * Measures the frame rate as a running mean over the last capacity_ presentation times. addFrame
 * computes a rate and leaves it in an atomic slot with a flag, and a timer calls deliver, which
 * takes it from there to framesPerSecond_ and signals a change. reset empties the ring and posts a
 * zero to the main thread.
 */
#include "models/recording/RecordingFrameAnalyzer.h"

#include "foundation/Formatters.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"

#include <cmath>

namespace kestrin {

// At least two times are kept, so there is always one interval slot and the modulo by capacity_ -
// 1 never divides by zero.
RecordingFrameAnalyzer::RecordingFrameAnalyzer(std::int64_t capacity, std::int32_t timescale, QObject* parent)
    : QObject(parent), capacity_(capacity < 3 ? 2 : capacity), timescale_(timescale),
      bufferTicks_(static_cast<std::size_t>(capacity_), 0),
      intervalsTicks_(static_cast<std::size_t>(capacity_ - 1), 0) {
    // The arrival of frames is extra diagnostic work, done only where the support root was moved.
    tracksFrameArrival_ = isSupportRootOverridden();
    timer_.setInterval(publishInterval);
    connect(&timer_, &QTimer::timeout, this, &RecordingFrameAnalyzer::deliver);
}

void RecordingFrameAnalyzer::addFrame(const MediaTime& presentationTime) {
    if (!presentationTime.isValid()) return;
    if (tracksFrameArrival_) {
        const auto now = QDateTime::currentDateTimeUtc();
        std::lock_guard lock(lastFrameLock_);
        lastFrameDate_ = now;
    }
    const std::int64_t ticks = presentationTime.value;
    bufferTicks_[static_cast<std::size_t>(nextIndex_)] = ticks;
    // The very first frame has no predecessor and yields no interval.
    if (hasWrappedOnce_ || nextIndex_ != 0) {
        const std::int64_t previous = bufferTicks_[static_cast<std::size_t>((nextIndex_ - 1 + capacity_) % capacity_)];
        const std::int64_t interval = ticks - previous;
        auto& slot = intervalsTicks_[static_cast<std::size_t>(intervalIndex_)];
        // The outgoing interval is replaced in the sum, which avoids adding up the ring for every
        // frame. Unfilled slots hold 0, so the first pass needs no special case.
        sumIntervalsTicks_ += interval - slot;
        slot = interval;
        intervalIndex_ = (intervalIndex_ + 1) % (capacity_ - 1);
    }
    nextIndex_ = (nextIndex_ + 1) % capacity_;
    if (nextIndex_ == 0) hasWrappedOnce_ = true;
    if (hasWrappedOnce_) {
        // With capacity 4, timescale 600 and times 0, 20, 40 and 60, the sum is 60 and the rate 3
        // * 600 / 60 = 30.
        const double rate = static_cast<double>(capacity_ - 1) * static_cast<double>(timescale_) /
                            static_cast<double>(sumIntervalsTicks_);
        // The rate is stored before the flag, so whoever sees the flag finds a rate.
        latestRate_.store(rate);
        hasLatest_.store(true);
    }
}

void RecordingFrameAnalyzer::reset() {
    if (tracksFrameArrival_) {
        std::lock_guard lock(lastFrameLock_);
        lastFrameDate_.reset();
    }
    nextIndex_ = 0;
    intervalIndex_ = 0;
    hasWrappedOnce_ = false;
    sumIntervalsTicks_ = 0;
    std::fill(bufferTicks_.begin(), bufferTicks_.end(), 0);
    // Must be zeroed together with the sum, since addFrame subtracts the old slot values from it.
    std::fill(intervalsTicks_.begin(), intervalsTicks_.end(), 0);
    hasLatest_.store(false);
    const auto generation = resetGeneration_.fetch_add(1) + 1;
    // framesPerSecond belongs to the main thread.
    postToMain(this, [this, generation] {
        deliveredGeneration_ = generation;
        storeFramesPerSecond(0);
    });
}

void RecordingFrameAnalyzer::start() {
    timer_.start();
}

void RecordingFrameAnalyzer::stop() {
    timer_.stop();
}

void RecordingFrameAnalyzer::deliver() {
    // Clearing the flag before reading means a rate arriving in between raises it again and is not
    // lost.
    if (!hasLatest_.exchange(false)) return;
    storeFramesPerSecond(latestRate_.load());
}

std::optional<double> RecordingFrameAnalyzer::pendingRate() const {
    if (!hasLatest_.load()) return std::nullopt;
    return latestRate_.load();
}

void RecordingFrameAnalyzer::storeFramesPerSecond(double rate) {
    double rounded = 0;
    // Zero passes as the reset value; 29.97003 is stored as 29.97, while 0.004 would round to 0
    // and is dropped, keeping the previous value.
    if (rate != 0) {
        if (!std::isfinite(rate) || rate < 0) return;
        rounded = std::round(rate * 100) / 100;
        if (!(rounded > 0)) return;
    }
    if (rounded == framesPerSecond_) return;
    framesPerSecond_ = rounded;
    Q_EMIT framesPerSecondChanged();
}

QString RecordingFrameAnalyzer::framesPerSecondText() const {
    if (framesPerSecond_ == 0) return QStringLiteral("...");
    return Double::formattedUpToTwoDecimals(framesPerSecond_) + QStringLiteral(" fps");
}

std::optional<QDateTime> RecordingFrameAnalyzer::lastFrameDate() const {
    std::lock_guard lock(lastFrameLock_);
    return lastFrameDate_;
}

} // namespace kestrin
