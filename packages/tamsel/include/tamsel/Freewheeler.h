#pragma once
// Between the frame reader and the decoder's delegate: checks each frame
// against the one expected, and makes the next frame at the frame rate when
// none arrives in time, up to a set number in a row.

#include "tamsel/LinearTimecodeFrame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tamsel {

struct TimecodeFrameAndRate {
    LinearTimecodeFrame frame;
    double framesPerSecond = 1;

    // Position in seconds.
    double value() const;
    // Length of one frame in seconds.
    double interval() const { return 1.0 / framesPerSecond; }
    // The frame after this one, the frame number carrying into the seconds at
    // the rate; a drop-frame label skips the numbers drop-frame timecode
    // leaves out at the start of a minute. Hours are not wrapped at 24.
    TimecodeFrameAndRate next(bool errorCorrected) const;

    friend bool operator==(const TimecodeFrameAndRate&, const TimecodeFrameAndRate&) = default;
};

// Where the freewheeler's frames are processed and its timers tick: one thread
// for every freewheeler of the process, or a test's hand-driven stand-in.
class FreewheelScheduler {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using TimerId = std::uint64_t;

    virtual ~FreewheelScheduler() = default;

    virtual TimePoint now() const = 0;
    // Seconds since 2001-01-01 00:00:00 UTC of a time from now().
    virtual double referenceDateSeconds(TimePoint time) const = 0;
    // Runs work on the scheduler's thread and returns when it has run; runs it
    // at once when called on that thread.
    virtual void sync(const std::function<void()>& work) = 0;
    // A strict repeating timer, first ticking at `firstDeadline` (at once when
    // that has passed). Ticks run on the scheduler's thread.
    virtual TimerId startTimer(TimePoint firstDeadline, std::chrono::nanoseconds interval, std::function<void()> tick) = 0;
    // After it returns on the scheduler's thread, the timer ticks no more.
    virtual void cancelTimer(TimerId timer) = 0;

    // The process's freewheeler thread ("app.kestrinhq.Kestrin.Tamsel.Freewheeler"),
    // its timers on timerfd(CLOCK_MONOTONIC).
    static std::shared_ptr<FreewheelScheduler> shared();
};

inline constexpr const char* freewheelerQueueLabel = "app.kestrinhq.Kestrin.Tamsel.Freewheeler";

class FreewheelFrameReceiver {
public:
    virtual ~FreewheelFrameReceiver() = default;
    virtual void receiveFreewheelFrame(const TimecodeFrameAndRate& frame) = 0;
    virtual void receiveFreewheelError(const SMPTEError& error) = 0;
};

class Freewheeler {
public:
    struct HistoricFrame {
        TimecodeFrameAndRate frame;
        FreewheelScheduler::TimePoint date;
        bool freewheeled = false;
    };

    static constexpr double marginOfErrorAsRatioOfInterval = 0.8;
    static constexpr std::size_t maximumHistory = 100;
    static constexpr std::size_t historyTrim = 25;

    // `activeLock` guards the active flag; the decoder hands in its own lock.
    explicit Freewheeler(std::mutex& activeLock,
                         std::shared_ptr<FreewheelScheduler> scheduler = FreewheelScheduler::shared());
    ~Freewheeler();
    Freewheeler(const Freewheeler&) = delete;
    Freewheeler& operator=(const Freewheeler&) = delete;

    bool active() const;
    // Switching off stops the timer and empties the history before it returns.
    void setActive(bool active);

    std::uint64_t numberFramesToFreewheel() const { return numberFramesToFreewheel_.load(); }
    void setNumberFramesToFreewheel(std::uint64_t count) { numberFramesToFreewheel_.store(count); }

    // The receiver must outlive the freewheeler or be cleared first.
    FreewheelFrameReceiver* receiver() const { return receiver_.load(); }
    void setReceiver(FreewheelFrameReceiver* receiver) { receiver_.store(receiver); }

    // Processes a frame read from the signal and returns when everything that
    // follows from it, the delivery included, is done. `age` is how long ago
    // the frame's last bit arrived (frames read from one buffer arrive together).
    void receive(const TimecodeFrameAndRate& frame, std::chrono::nanoseconds age = {});

    // Read on the scheduler's thread.
    std::vector<HistoricFrame> frameHistory() const;
    std::optional<double> timerValue() const;

private:
    void process(const TimecodeFrameAndRate& frame, bool freewheeled, FreewheelScheduler::TimePoint now);
    void emit(const TimecodeFrameAndRate& frame, FreewheelScheduler::TimePoint date, bool freewheeled);
    void startTimer(const TimecodeFrameAndRate& next, FreewheelScheduler::TimePoint date);
    void stopTimer();
    void timerFired();
    void report(const FreewheelError& error);
    std::size_t consecutiveFreewheeledCount() const;
    bool isWithinTimeMargin(FreewheelScheduler::TimePoint processingTime, FreewheelScheduler::TimePoint expected, double interval);
    bool isWithinValueMargin(double value, double expected, double interval);

    std::mutex& activeLock_;
    bool active_ = false;
    std::atomic<std::uint64_t> numberFramesToFreewheel_{0};
    std::atomic<FreewheelFrameReceiver*> receiver_{nullptr};
    std::shared_ptr<FreewheelScheduler> scheduler_;

    // Used on the scheduler's thread only.
    std::vector<HistoricFrame> frameHistory_;
    std::optional<FreewheelScheduler::TimerId> timer_;
    std::optional<TimecodeFrameAndRate> timerFrame_; // the frame the next tick makes
};

} // namespace tamsel
