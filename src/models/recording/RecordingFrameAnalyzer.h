#pragma once

#include "models/capture/CaptureFormat.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrin {

// Measures the rate at which frames really arrive: a ring of the last
// presentation times, the mean interval over it, published on the main
// thread at most every 2 s, rounded to hundredths. The ring (addFrame,
// reset, setTimescale) lives on the intake's queue; framesPerSecond, start
// and stop on the main thread.
class RecordingFrameAnalyzer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds publishInterval{2000};

    RecordingFrameAnalyzer(std::int64_t capacity, std::int32_t timescale, QObject* parent = nullptr);

    std::int64_t capacity() const { return capacity_; }
    std::int32_t timescale() const { return timescale_; }
    void setTimescale(std::int32_t timescale) { timescale_ = timescale; }

    void addFrame(const MediaTime& presentationTime);
    void reset();

    // Delivery of measured rates to framesPerSecond, from start to stop.
    void start();
    void stop();
    bool isStarted() const { return timer_.isActive(); }

    double framesPerSecond() const { return framesPerSecond_; }
    // "..." until measured, else the rate and " fps".
    QString framesPerSecondText() const;
    // Rounds to hundredths and stores a finite, positive rate; anything else
    // (repeated or backward times) is not a rate and is never published.
    void storeFramesPerSecond(double rate);

    // The last measured rate not yet delivered, for tests and the storage monitor's log.
    std::optional<double> pendingRate() const;
    // Wall-clock time of the last frame, when arrival is tracked.
    std::optional<QDateTime> lastFrameDate() const;
    bool tracksFrameArrival() const { return tracksFrameArrival_; }
    void setTracksFrameArrival(bool tracks) { tracksFrameArrival_ = tracks; }

Q_SIGNALS:
    void framesPerSecondChanged();

private:
    void deliver();

    const std::int64_t capacity_;
    std::int32_t timescale_;
    std::vector<std::int64_t> bufferTicks_;
    std::vector<std::int64_t> intervalsTicks_;
    std::int64_t sumIntervalsTicks_ = 0;
    std::int64_t nextIndex_ = 0;
    std::int64_t intervalIndex_ = 0;
    bool hasWrappedOnce_ = false;

    std::atomic<double> latestRate_{0};
    std::atomic<bool> hasLatest_{false};
    // Bumped by reset, so that a reset's zero is not overtaken by an older rate.
    std::atomic<std::uint64_t> resetGeneration_{0};
    std::uint64_t deliveredGeneration_ = 0;

    double framesPerSecond_ = 0;
    QTimer timer_;
    bool tracksFrameArrival_ = false;
    mutable std::mutex lastFrameLock_;
    std::optional<QDateTime> lastFrameDate_;
};

} // namespace kestrin
