// The timecode actions decide from running timecode, on their own queue with
// a short heartbeat; a recorder double reports its record button back as the
// recording model does.
#include "models/actions/TimecodeActionsProcessor.h"
#include "support/ActionsTargetsDouble.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Calls = std::vector<std::string>;

TimecodeObservation tc(int h, int m, int s) { return {std::uint8_t(h), std::uint8_t(m), std::uint8_t(s)}; }

TEST(TimecodeRanges, NormalizedRangesCoverTheSameTimes) {
    using Ranges = std::vector<TimecodeRange>;
    struct Case {
        const char* what;
        Ranges in, out;
    };
    const Case cases[] = {
        {"empty and inverted dropped", {{tc(1, 0, 0), tc(1, 0, 0)}, {tc(2, 0, 0), tc(1, 0, 0)}}, {}},
        {"sorted", {{tc(3, 0, 0), tc(4, 0, 0)}, {tc(1, 0, 0), tc(2, 0, 0)}},
         {{tc(1, 0, 0), tc(2, 0, 0)}, {tc(3, 0, 0), tc(4, 0, 0)}}},
        {"duplicate and nested dropped", {{tc(1, 0, 0), tc(2, 0, 0)}, {tc(1, 0, 0), tc(2, 0, 0)}, {tc(1, 10, 0), tc(1, 20, 0)}},
         {{tc(1, 0, 0), tc(2, 0, 0)}}},
        {"same start, later end wins", {{tc(1, 0, 0), tc(1, 30, 0)}, {tc(1, 0, 0), tc(2, 0, 0)}},
         {{tc(1, 0, 0), tc(2, 0, 0)}}},
        {"overlapping both stay", {{tc(1, 0, 0), tc(2, 0, 0)}, {tc(1, 30, 0), tc(3, 0, 0)}},
         {{tc(1, 0, 0), tc(2, 0, 0)}, {tc(1, 30, 0), tc(3, 0, 0)}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(TimecodeActionsProcessor::normalizeRanges(test.in), test.out);
    }
}

// Reports each record button change to the processor, as the recorder does.
class ReportingRecorder : public test::ActionsTargetsDouble {
public:
    TimecodeActionsProcessor* processor = nullptr;
    void toggleRecording(RecordActionSource source) override {
        ActionsTargetsDouble::toggleRecording(source);
        report(source);
    }
    void stopRecording(RecordActionSource source) override {
        ActionsTargetsDouble::stopRecording(source);
        report(source);
    }
    void report(RecordActionSource source) {
        processor->updateRecordingState(isRecording() ? RecordButtonState::started : RecordButtonState::stopped,
                                        source);
    }
};

class TimecodeActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder->processor = &processor;
        processor.setTargets({recorder, recorder, recorder});
    }
    void TearDown() override { processor.stop(); }

    void run(const TimecodeActionsSettings& settings) {
        processor.apply(settings);
        processor.start();
    }
    // One timecode second per call, repeated as a running stream sends it.
    void second(int h, int m, int s) {
        MIDITimecode t;
        t.h = std::uint8_t(h), t.m = std::uint8_t(m), t.s = std::uint8_t(s), t.frameRate = TimecodeFrameRate::fps25;
        for (int frame = 0; frame < 4; ++frame) {
            t.f = std::uint8_t(frame);
            processor.receiveTimecode(t);
            spinFor(25ms);
        }
    }

    TimecodeActionsProcessor processor{20ms};
    std::shared_ptr<ReportingRecorder> recorder = std::make_shared<ReportingRecorder>();
};

TEST_F(TimecodeActionsTest, ARangeStartsOnceInsideAndStopsAtOnceWhenLeft) {
    for (const auto stop : {TimecodeStop::stop, TimecodeStop::noChange}) {
        SCOPED_TRACE(static_cast<int>(stop));
        recorder->clear();
        processor.stop();
        run({true, TimecodeStart::record, 0, stop, 0, {{tc(1, 0, 0), tc(1, 0, 2)}}});
        second(0, 59, 58);
        second(0, 59, 59);
        EXPECT_EQ(recorder->calls(), Calls{});
        second(1, 0, 0);
        second(1, 0, 1);
        second(1, 0, 2); // the upper bound is still inside
        EXPECT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
        second(1, 0, 3);
        EXPECT_TRUE(spinUntil([&] { return recorder->calls().size() == 2; }, 1s));
        EXPECT_EQ(recorder->calls(), (Calls{"toggleRecording(timecode)", "stopRecording(timecode)"}));
    }
}

TEST_F(TimecodeActionsTest, StoppedTimecodeStopsOnceAndAnOperatorStopIsNotUndone) {
    run({true, TimecodeStart::record, 0, TimecodeStop::stop, 0, {}});
    second(10, 0, 0);
    second(10, 0, 1);
    EXPECT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
    // No new second for 0.4 s: stopped, once.
    spinFor(700ms);
    EXPECT_EQ(recorder->calls(), (Calls{"toggleRecording(timecode)", "stopRecording(timecode)"}));

    // Running again starts again; the operator stops it inside the range.
    recorder->clear();
    second(10, 0, 5);
    second(10, 0, 6);
    ASSERT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
    recorder->stopRecording(RecordActionSource::oscActions);
    second(10, 0, 7);
    second(10, 0, 8);
    second(10, 0, 9);
    EXPECT_EQ(recorder->calls(), (Calls{"toggleRecording(timecode)", "stopRecording(osc)"}));
}

TEST_F(TimecodeActionsTest, APausedSourceRepeatingItsFrameCountsAsStopped) {
    run({true, TimecodeStart::record, 0, TimecodeStop::stop, 0, {}});
    second(10, 0, 0);
    second(10, 0, 1);
    ASSERT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
    // Paused: the same frame keeps coming, as a generator on hold sends it.
    MIDITimecode held;
    held.h = 10, held.m = 0, held.s = 1, held.f = 3, held.frameRate = TimecodeFrameRate::fps25;
    for (int i = 0; i < 32; ++i) {
        processor.receiveTimecode(held);
        spinFor(25ms);
    }
    EXPECT_EQ(recorder->calls(), (Calls{"toggleRecording(timecode)", "stopRecording(timecode)"}));
}

// At the shortest stop delay the editor offers, a new second is due just as
// the delay runs out: one that comes a little late, while its frames still
// run, must not stop the recording (and start a new one with the next second).
TEST_F(TimecodeActionsTest, ASecondThatComesLateWhileItsFramesRunIsNoStop) {
    run({true, TimecodeStart::record, 0, TimecodeStop::stop, 1000, {}});
    MIDITimecode t;
    t.h = 10, t.frameRate = TimecodeFrameRate::fps25;
    for (int s = 0; s < 3; ++s) {
        t.s = std::uint8_t(s);
        // The second second's frames come slower: the third is 150 ms late.
        const auto frameTime = s == 1 ? 46ms : 40ms;
        for (int f = 0; f < 25; ++f) {
            t.f = std::uint8_t(f);
            processor.receiveTimecode(t);
            spinFor(frameTime);
        }
    }
    EXPECT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
    // The stream ends: stopped once the delay has passed.
    EXPECT_TRUE(spinUntil([&] { return recorder->calls().size() == 2; }, 2s));
    EXPECT_EQ(recorder->calls(), (Calls{"toggleRecording(timecode)", "stopRecording(timecode)"}));
}

TEST_F(TimecodeActionsTest, StopBehaviourStopOutsideRangesAndDisabledProcessorDoNothing) {
    // Inside the ranges means stopped; outside records.
    run({true, TimecodeStart::stop, 0, TimecodeStop::noChange, 0, {{tc(1, 0, 0), tc(2, 0, 0)}}});
    second(0, 59, 59);
    EXPECT_EQ(recorder->calls(), Calls{"toggleRecording(timecode)"});
    second(1, 0, 0);
    EXPECT_TRUE(spinUntil([&] { return recorder->calls().size() == 2; }, 1s));
    EXPECT_EQ(recorder->calls().back(), "stopRecording(timecode)");

    processor.stop();
    recorder->clear();
    run({false, TimecodeStart::record, 0, TimecodeStop::stop, 0, {}});
    second(0, 0, 1);
    second(0, 0, 2);
    EXPECT_EQ(recorder->calls(), Calls{});
}

} // namespace
} // namespace kestrin
