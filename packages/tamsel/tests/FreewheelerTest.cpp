/*
 * Drives a Freewheeler with timecode frames and checks what it passes on, what it makes itself
 * when frames stop coming, and which errors it reports. Frames go in through receive(); received
 * and made frames alike come out at a RecordingReceiver, which the tests then read. In the fixture
 * tests time stands still until the ManualScheduler is advanced, so the order of receive() and
 * advance() decides whether a tick makes a frame before the real one arrives. The last test uses
 * the real timer and thread instead, and therefore polls under the receiver's mutex and allows a
 * range of durations.
 */
#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace tamsel::test {
namespace {

using namespace std::chrono_literals;

// Keeps the frames, thread names and arrival times in step: one entry of each per frame, added
// under one lock, so index i means the same frame in all three. The mutex is needed because the
// thread test reads these vectors while another thread may be adding to them.
class RecordingReceiver final : public FreewheelFrameReceiver {
public:
    void receiveFreewheelFrame(const TimecodeFrameAndRate& frame) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame.frame);
        // Zero-filled, so that a name the call does not write reads as an empty string.
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        threadNames.emplace_back(name);
        arrivals.push_back(std::chrono::steady_clock::now());
    }
    void receiveFreewheelError(const SMPTEError& error) override {
        std::lock_guard lock(mutex);
        errors.push_back(error.localizedDescription());
    }
    // Takes the mutex itself, and std::mutex is not recursive: a caller that already holds it must
    // read the fields directly, as the thread test does.
    std::vector<Timecode> times() const {
        std::lock_guard lock(mutex);
        std::vector<Timecode> result;
        for (const auto& frame : frames) {
            result.push_back(timecodeOf(frame));
        }
        return result;
    }

    mutable std::mutex mutex;
    std::vector<LinearTimecodeFrame> frames;
    std::vector<std::string> errors;
    std::vector<std::string> threadNames;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
};

// The numbers are narrowed to bytes without a check, and the drop-frame flag keeps its default;
// dropFrameAt() sets it.
TimecodeFrameAndRate at(int hours, int minutes, int seconds, int frame, double fps = 25) {
    LinearTimecodeFrame f;
    f.hours = static_cast<std::uint8_t>(hours);
    f.minutes = static_cast<std::uint8_t>(minutes);
    f.seconds = static_cast<std::uint8_t>(seconds);
    f.frame = static_cast<std::uint8_t>(frame);
    return {f, fps};
}

class FreewheelerTest : public ::testing::Test {
protected:
    // A limit of 5 holds for each fixture test that does not set its own; those that want no made
    // frames set it to 0.
    void SetUp() override {
        freewheeler.setReceiver(&receiver);
        freewheeler.setActive(true);
        freewheeler.setNumberFramesToFreewheel(5);
    }
    // Frames 10:00:00:first ... last at 25 fps, one every 40 ms.
    void feedOnTime(int first, int last) {
        // The clock moves after each frame, so the tick at the end of a step makes the next frame
        // before the loop sends it. On return the frame after `last` has been made as well:
        // feedOnTime(0, 2) leaves frames 0 to 3 at the receiver.
        for (int n = first; n <= last; ++n) {
            freewheeler.receive(at(10, 0, 0, n));
            clock->advance(40ms);
        }
    }

    // The clock and the lock must be declared before the freewheeler, because members are built in
    // order of declaration and its initializer uses both.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::mutex lock;
    Freewheeler freewheeler{lock, clock};
    RecordingReceiver receiver;
};

TEST_F(FreewheelerTest, MakesTheMissingFramesUpToItsLimit) {
    feedOnTime(0, 4);
    // Frame 5 was made by the last step of feedOnTime(), so four of these six ticks bring frames 6
    // to 9. The rest leave room for the limit to be reported and the timer to stop.
    clock->advance(6 * 40ms);
    const std::vector<Timecode> expected{{10, 0, 0, 0}, {10, 0, 0, 1}, {10, 0, 0, 2}, {10, 0, 0, 3}, {10, 0, 0, 4},
                                         {10, 0, 0, 5}, {10, 0, 0, 6}, {10, 0, 0, 7}, {10, 0, 0, 8}, {10, 0, 0, 9}};
    EXPECT_EQ(receiver.times(), expected);
    // Made while the history ended in a received frame: not corrected; after that, corrected.
    for (std::size_t i = 0; i < receiver.frames.size(); ++i) {
        EXPECT_EQ(receiver.frames[i].errorCorrected, i > 5) << i;
    }
    EXPECT_EQ(receiver.errors, std::vector<std::string>{"Freewheeling: Reached maximum number of consecutively freewheeled frames: 5"});
    EXPECT_EQ(clock->runningTimers(), 0u);

    // A new feed is taken at once, whatever its value.
    freewheeler.receive(at(11, 30, 0, 12));
    EXPECT_EQ(receiver.times().back(), (Timecode{11, 30, 0, 12}));
    EXPECT_EQ(receiver.errors.back(), "Freewheeling: Restarted timecode with new feed");
    // The limit had stopped the timer; the accepted frame starts one again, so a later loss of
    // this feed is bridged too.
    EXPECT_EQ(clock->runningTimers(), 1u);
}

TEST_F(FreewheelerTest, AReceivedFrameReplacesTheMadeOneWithoutBeingPassedTwice) {
    feedOnTime(0, 2);
    // The tick at 120 ms made frame 3; frame 3 then arrives.
    freewheeler.receive(at(10, 0, 0, 3));
    // Three frames received and one made. The second frame 3 adds no fifth entry, but it does take
    // the made one's place in the history, which is why the last entry is no longer marked as
    // freewheeled.
    EXPECT_EQ(receiver.times().size(), 4u);
    const auto history = freewheeler.frameHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_FALSE(history.back().freewheeled);
    EXPECT_EQ(history.back().frame.frame.frame, 3);
    EXPECT_TRUE(receiver.errors.empty());
}

TEST_F(FreewheelerTest, TakesAJumpAheadThatMatchesTheTimePassed) {
    // Freewheeling off: the first tick discards the timer, so nothing fills the gap.
    freewheeler.setNumberFramesToFreewheel(0);
    freewheeler.receive(at(10, 0, 0, 0));
    clock->advance(40ms);
    // If a timer still ran, it would fill the gap during the next advance, and the jump below
    // would never be seen.
    ASSERT_EQ(clock->runningTimers(), 0u);
    freewheeler.setNumberFramesToFreewheel(5);
    // Three frames on, two intervals after the frame expected.
    clock->advance(80ms);
    // Frame 1 was expected at 40 ms; frame 3 comes at 120 ms. It is 2 frames, or 0.08 s, ahead in
    // value and 80 ms late in time, so the two agree and the jump is accepted.
    freewheeler.receive(at(10, 0, 0, 3));
    EXPECT_EQ(receiver.times(), (std::vector<Timecode>{{10, 0, 0, 0}, {10, 0, 0, 3}}));
    ASSERT_EQ(receiver.errors.size(), 2u);
    // rfind with position 0 matches at the start of the text alone, so the measured times that
    // follow are not compared.
    EXPECT_EQ(receiver.errors[0].rfind("Freewheeling: Exceeded time margin of error: expected ", 0), 0u) << receiver.errors[0];
    // 10:00:00:03 at 25 fps is 36000 + 3 / 25 = 36000.12 s. The digits after 0.08 come from
    // subtracting doubles near 36000, so a different order of arithmetic in the freewheeler can
    // change this text.
    EXPECT_EQ(receiver.errors[1], "Freewheeling: Skipped to valid future frame 36000.12 with value difference 0.08000000000174623");
}

TEST_F(FreewheelerTest, DropsAFrameThatFitsNeitherValueNorTime) {
    freewheeler.receive(at(10, 0, 0, 0));
    // One millisecond short of the first tick: no frame has been made yet, and the next one
    // received is still close enough to its time that only its value is refused.
    clock->advance(39ms);
    freewheeler.receive(at(10, 0, 4, 1)); // 100 frames ahead, on time
    EXPECT_EQ(receiver.times(), (std::vector<Timecode>{{10, 0, 0, 0}}));
    ASSERT_EQ(receiver.errors.size(), 1u);
    EXPECT_EQ(receiver.errors[0], "Freewheeling: Exceeded value margin of error: expected 36000.04 but received 36004.04");
    // The timer makes the frames up to the limit; then the far frame restarts the feed.
    clock->advance(6 * 40ms);
    freewheeler.receive(at(10, 0, 4, 9));
    EXPECT_EQ(receiver.times().back(), (Timecode{10, 0, 4, 9}));
    EXPECT_EQ(receiver.errors.back(), "Freewheeling: Restarted timecode with new feed");
}

TEST_F(FreewheelerTest, MadeFramesCarryIntoSecondsAndPastMidnight) {
    struct Carry {
        TimecodeFrameAndRate last;
        std::vector<Timecode> made;
    };
    // 29.97 without the drop-frame flag counts 30 labels a second, like 30. Past 23:59:59 the hour
    // goes on to 24 and does not return to 0.
    const Carry cases[] = {
        {at(0, 0, 0, 28, 30), {{0, 0, 0, 29}, {0, 0, 1, 0}, {0, 0, 1, 1}}},
        {at(1, 59, 59, 28, 29.97), {{1, 59, 59, 29}, {2, 0, 0, 0}, {2, 0, 0, 1}}},
        {at(23, 59, 59, 23, 24), {{24, 0, 0, 0}, {24, 0, 0, 1}, {24, 0, 0, 2}}},
    };
    for (const auto& c : cases) {
        RecordingReceiver local;
        std::mutex localLock;
        Freewheeler wheel(localLock, clock);
        wheel.setReceiver(&local);
        wheel.setActive(true);
        wheel.setNumberFramesToFreewheel(3);
        wheel.receive(c.last);
        // Three and a half frame periods hold three ticks and stop well before a fourth. At 30 fps
        // that is about 116.7 ms, with ticks near 33.3, 66.7 and 100 ms.
        clock->advance(std::chrono::nanoseconds(static_cast<std::int64_t>(3.5e9 / c.last.framesPerSecond)));
        auto times = local.times();
        ASSERT_EQ(times.size(), 4u);
        // Drops the received frame, which leaves the three made ones to compare.
        times.erase(times.begin());
        EXPECT_EQ(times, c.made) << toString(timecodeOf(c.last.frame));
    }
    // Adding intervals to a value in seconds would name frame 30 here.
    TimecodeFrameAndRate frame = at(0, 0, 0, 0, 30);
    // 30 * 60 steps are one minute of non-drop labels, so the walk must end exactly on
    // 00:01:00:00.
    for (int i = 0; i < 30 * 60; ++i) {
        frame = frame.next(true);
        ASSERT_LT(frame.frame.frame, 30);
    }
    EXPECT_EQ(timecodeOf(frame.frame), (Timecode{0, 1, 0, 0}));
}

// Sets the flag whatever the rate is, which also allows the 25 fps case where the flag must not
// cause any label to be left out.
TimecodeFrameAndRate dropFrameAt(int hours, int minutes, int seconds, int frame, double fps = 29.97) {
    TimecodeFrameAndRate made = at(hours, minutes, seconds, frame, fps);
    made.frame.dropFrame = true;
    return made;
}

// After the signal is lost, the made-up labels are those drop-frame timecode
// shows: the first two numbers of a minute are left out but at each tenth
// minute; no other rate leaves any out.
TEST_F(FreewheelerTest, MadeFramesFollowDropFrameNumbering) {
    struct Case {
        const char* what;
        TimecodeFrameAndRate last;
        std::vector<Timecode> made;
    };
    // From 00:10:59:28 the labels go to ;29 and then to 00:11:00;02, as minute 11 leaves out 0 and
    // 1. Minutes 10 and 0 are tenth minutes and keep both, which covers the hour and midnight
    // cases.
    const Case cases[] = {
        {"drop-frame minute", dropFrameAt(0, 10, 59, 28), {{0, 10, 59, 29}, {0, 11, 0, 2}, {0, 11, 0, 3}}},
        {"drop-frame tenth minute", dropFrameAt(0, 9, 59, 28), {{0, 9, 59, 29}, {0, 10, 0, 0}, {0, 10, 0, 1}}},
        {"drop-frame hour", dropFrameAt(0, 59, 59, 28), {{0, 59, 59, 29}, {1, 0, 0, 0}, {1, 0, 0, 1}}},
        {"drop-frame past midnight", dropFrameAt(23, 59, 59, 29), {{24, 0, 0, 0}, {24, 0, 0, 1}, {24, 0, 0, 2}}},
        {"drop-frame within a second", dropFrameAt(0, 11, 0, 2), {{0, 11, 0, 3}, {0, 11, 0, 4}, {0, 11, 0, 5}}},
        {"30 non-drop", at(0, 10, 59, 28, 30), {{0, 10, 59, 29}, {0, 11, 0, 0}, {0, 11, 0, 1}}},
        {"29.97 without the flag", at(0, 10, 59, 28, 29.97), {{0, 10, 59, 29}, {0, 11, 0, 0}, {0, 11, 0, 1}}},
        {"25 with the flag", dropFrameAt(0, 10, 59, 23, 25), {{0, 10, 59, 24}, {0, 11, 0, 0}, {0, 11, 0, 1}}},
    };
    for (const auto& c : cases) {
        RecordingReceiver local;
        std::mutex localLock;
        Freewheeler wheel(localLock, clock);
        wheel.setReceiver(&local);
        wheel.setActive(true);
        wheel.setNumberFramesToFreewheel(3);
        wheel.receive(c.last);
        clock->advance(std::chrono::nanoseconds(static_cast<std::int64_t>(3.5e9 / c.last.framesPerSecond)));
        auto times = local.times();
        ASSERT_EQ(times.size(), 4u) << c.what;
        times.erase(times.begin());
        EXPECT_EQ(times, c.made) << c.what;
        // Starts at 1 because entry 0 is the received frame; the made ones must inherit its flag,
        // even at 25 fps where it has no effect on the labels.
        for (std::size_t i = 1; i < local.frames.size(); ++i)
            EXPECT_EQ(local.frames[i].dropFrame, c.last.frame.dropFrame) << c.what << " " << i;
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(local.errors.empty()) << c.what << ": " << local.errors.front();
    }
}

// Received drop-frame timecode across a minute: the label after ;29 is ;02,
// which is the frame expected, not a jump to be refused.
TEST_F(FreewheelerTest, TakesReceivedDropFrameLabelsAcrossAMinute) {
    const std::vector<TimecodeFrameAndRate> sent{dropFrameAt(0, 10, 59, 28), dropFrameAt(0, 10, 59, 29),
                                                 dropFrameAt(0, 11, 0, 2), dropFrameAt(0, 11, 0, 3)};
    // The loop must bind by reference: the address test recognises the first element, before which
    // the clock must not move, and a copy would never match it.
    for (const auto& frame : sent) {
        // On the timer's own period: each tick makes the label that is then received.
        if (&frame != &sent.front()) clock->advance(std::chrono::nanoseconds(std::llround(1e9 / 29.97)));
        freewheeler.receive(frame);
    }
    EXPECT_EQ(receiver.times(),
              (std::vector<Timecode>{{0, 10, 59, 28}, {0, 10, 59, 29}, {0, 11, 0, 2}, {0, 11, 0, 3}}));
    EXPECT_TRUE(receiver.errors.empty()) << receiver.errors.front();
}

TEST_F(FreewheelerTest, KeepsAShortHistory) {
    freewheeler.setNumberFramesToFreewheel(0);
    // The clock is not advanced, so no ticks add to the history. The 101 frames run from
    // 10:00:00:00 to 10:00:04:00, and with 76 left at the end, 25 have been discarded.
    for (int n = 0; n < 101; ++n) {
        freewheeler.receive(at(10, 0, n / 25, n % 25));
    }
    EXPECT_EQ(freewheeler.frameHistory().size(), 76u);
}

TEST_F(FreewheelerTest, WithoutFreewheelingPassesEveryFrameAndReportsNothing) {
    freewheeler.setNumberFramesToFreewheel(0);
    freewheeler.receive(at(10, 0, 0, 0));
    clock->advance(100ms);
    // A gap of three frames and then a jump back by hours: with a limit of 0 neither is measured
    // against an expected frame.
    freewheeler.receive(at(10, 0, 0, 3));
    freewheeler.receive(at(3, 0, 0, 0));
    clock->advance(1s);
    EXPECT_EQ(receiver.times(), (std::vector<Timecode>{{10, 0, 0, 0}, {10, 0, 0, 3}, {3, 0, 0, 0}}));
    EXPECT_TRUE(receiver.errors.empty());
}

TEST_F(FreewheelerTest, SwitchingOffStopsTheTimerAndForgetsTheHistory) {
    feedOnTime(0, 2);
    ASSERT_EQ(clock->runningTimers(), 1u);
    freewheeler.setActive(false);
    EXPECT_FALSE(freewheeler.active());
    EXPECT_EQ(clock->runningTimers(), 0u);
    EXPECT_TRUE(freewheeler.frameHistory().empty());
    // Counted after switching off; the second that follows would hold 25 ticks if the timer were
    // still running.
    const auto before = receiver.times().size();
    clock->advance(1s);
    EXPECT_EQ(receiver.times().size(), before);
}

// On the process's freewheeler thread, with its strict timer.
TEST(FreewheelThreadTest, MakesFramesAtTheFrameRateOnItsOwnThread) {
    // Receiver and lock stand outside the inner block so that they outlive the freewheeler, whose
    // thread calls the one and whose constructor was given the other.
    RecordingReceiver receiver;
    std::mutex lock;
    {
        Freewheeler freewheeler(lock);
        freewheeler.setReceiver(&receiver);
        freewheeler.setActive(true);
        freewheeler.setNumberFramesToFreewheel(5);
        freewheeler.receive(at(10, 0, 0, 0));
        // The first error, expected to be the report of the limit, ends the wait; the deadline
        // keeps a freewheeler that reports nothing from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // Held for the check alone and released before the sleep, otherwise the
                // freewheeler's callbacks would be blocked.
                std::lock_guard guard(receiver.mutex);
                if (!receiver.errors.empty()) {
                    break;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    std::lock_guard guard(receiver.mutex);
    ASSERT_EQ(receiver.frames.size(), 6u);
    EXPECT_EQ(receiver.errors, std::vector<std::string>{"Freewheeling: Reached maximum number of consecutively freewheeled frames: 5"});
    for (std::size_t i = 0; i < receiver.frames.size(); ++i) {
        EXPECT_EQ(receiver.frames[i].frame, i);
        // This includes entry 0: the frame given to receive() on the test's thread is also
        // delivered on the freewheeler's thread.
        EXPECT_EQ(receiver.threadNames[i], "TamselFreewheel");
    }
    // 40 ms apart; generous bounds for a loaded machine.
    const auto span = receiver.arrivals.back() - receiver.arrivals.front();
    // Six arrivals span five periods, 5 * 40 = 200 ms; the lower bound allows 5 ms of jitter.
    EXPECT_GE(span, 195ms);
    EXPECT_LT(span, 400ms);
}

} // namespace
} // namespace tamsel::test
