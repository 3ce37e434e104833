// Linear timecode observed by the timecode actions starts and stops the
// coordinator's recording: libltc's timecode runs into the actions' range and
// out of it, then into it again and stops. Each time the recording starts
// when the position enters the range and stops when it leaves or the
// timecode stops, and each movie is whole: every picture decodes and its
// sound holds the positions of the range it was started and stopped by.
#include "families/ltc/model/LTCTestSupport.h"
#include "families/ltc/wiring/LTCRecordingShow.h"
#include "models/actions/TimecodeActionsProcessor.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/MovieSound.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <iostream>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ltc_timecode_recording_test {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using test::TimecodePosition;
using Clock = std::chrono::steady_clock;

constexpr int width = 160;
constexpr int height = 120;

TimecodePosition positionOf(const LinearTimecodeMessage& m) { return {m.h, m.m, m.s, m.f}; }

// A position some frames later, at 25 frames per second.
TimecodePosition later(TimecodePosition p, int frames) {
    const int total = ((p.h * 60 + p.m) * 60 + p.s) * 25 + p.f + frames;
    return {total / 25 / 3600, total / 25 / 60 % 60, total / 25 % 60, total % 25};
}

class LTCTimecodeRecordingTest : public test::LTCRecordingTest {
protected:
    // The position the handler holds now; none before the first.
    std::optional<TimecodePosition> position() const {
        const auto message = handler()->timecodeMessage();
        return message ? std::optional(positionOf(*message)) : std::nullopt;
    }
    // Spins until the button leaves `from`, noting the position then and when
    // its second last changed, and then until it is in `to`: the position
    // is the one the action answered, not the one a slow writer's close
    // reached.
    bool waitForButton(RecordButtonState from, RecordButtonState to, std::chrono::milliseconds within) {
        const auto note = [&] {
            const auto now = position();
            const auto second = [](const std::optional<TimecodePosition>& p) {
                return p ? std::optional(TimecodePosition{p->h, p->m, p->s, 0}) : std::nullopt;
            };
            if (second(now) != second(lastPosition)) lastChange = Clock::now();
            lastPosition = now;
        };
        if (!spinUntil(
                [&] {
                    note();
                    return recording().recordButtonState() != from;
                },
                within))
            return false;
        noted = lastPosition;
        notedChange = lastChange;
        notedAt = Clock::now();
        return spinUntil([&] { return recording().recordButtonState() == to; }, within);
    }

    // The movie is whole, every picture decodes at about the camera's rate
    // over the span its sound gives, and its sound holds only positions from
    // `first` (where the range starts) to one second past `stoppedAt` (the
    // position when the stop was seen: the sound on its way is written out).
    void expectWholeMovie(const QString& movie, TimecodePosition first, TimecodePosition stoppedAt) {
        ASSERT_TRUE(QFileInfo::exists(movie)) << movie.toStdString();
        const auto sound = test::movieSoundTimecode(movie, 1, 25);
        ASSERT_FALSE(sound.empty()) << "no timecode in the sound of " << movie.toStdString();
        std::cout << "[ LTC      ] " << QFileInfo(movie).fileName().toStdString() << ": sound from "
                  << test::positionText(sound.front().position) << " to " << test::positionText(sound.back().position)
                  << ", stop seen at " << test::positionText(stoppedAt) << "\n";
        for (std::size_t i = 0; i < sound.size(); ++i) {
            EXPECT_GE(sound[i].position, first) << test::positionText(sound[i].position);
            EXPECT_LE(sound[i].position, later(stoppedAt, 25)) << test::positionText(sound[i].position);
            if (i > 0) {
                EXPECT_LT(sound[i - 1].position, sound[i].position) << test::positionText(sound[i].position);
            }
        }
        const double span = sound.back().end - sound.front().end;
        const int pictures = test::forEachMovieFrame(movie, home_, QRect(0, 0, width, height), [](double, const QImage&) {});
        EXPECT_GE(pictures, int(span * 30 * 0.9)) << "the movie's pictures stop before its sound";
        const auto duration = test::numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-show_entries",
                                                                     "format=duration", "-of", "default=nw=1:nk=1",
                                                                     movie.toStdString()})
                                                       .output);
        ASSERT_EQ(duration.size(), 1u);
        EXPECT_GE(duration.front(), span);
    }

    std::optional<TimecodePosition> lastPosition, noted;
    Clock::time_point lastChange, notedChange, notedAt;
};

TEST_F(LTCTimecodeRecordingTest, ObservedTimecodeStartsTheRecordingInItsRangeAndStopsItOutsideAndWhenItStops) {
    // 01:00:00 to 01:00:09, then from 01:00:04 for three seconds, then
    // silence. The range takes in the seconds 01:00:05 to 01:00:08 whole:
    // the timecode leaves it at 01:00:09.
    auto timecode = test::encodedTimecode(25, LTC_TV_625_50, 10, 1);
    const auto again = test::encodedTimecode(25, LTC_TV_625_50, 3, 1, 0, 4);
    timecode.insert(timecode.end(), again.begin(), again.end());
    const TimecodePosition rangeStart{1, 0, 5, 0}, leaving{1, 0, 9, 0};
    ActionsSettings actions;
    startShow(std::move(timecode), true, [&](PortableSettings& document) {
        actions = document.actions();
        actions.timecodeEnabled = true;
        actions.timecodeStart = TimecodeStart::record;
        actions.timecodeStartDelay = 0;
        actions.timecodeStop = TimecodeStop::stop;
        actions.timecodeStopDelay = 1000;
        TimecodeActionsRange range;
        range.startTimecode = {1, 0, 5};
        range.endTimecode = {1, 0, 8};
        actions.timecodeRanges = {range};
        document.setActions(actions);
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(spinUntil(
        [&] { return coordinator->timecodeActionsProcessor().settings() == actions.makeTimecodeActionsSettings(); },
        2s));
    recording().setStartupDelay(20ms);
    test::PacedCaptureSource camera(recording(), width, height, /*withAudio=*/false);
    // A start is refused until the preview has a picture.
    ASSERT_TRUE(spinUntil([&] { return recording().intake().hasCompositedFrame() && recording().previewImage(); }, 5s));
    ASSERT_EQ(recording().recordButtonState(), RecordButtonState::stopped);
    ASSERT_TRUE(!position() || *position() < rangeStart) << "the timecode ran into the range before the show was up";

    // Into the range: the recording starts, within a second of the range's
    // start (two in the checked builds, whose encoder opens many times slower).
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped, RecordButtonState::started, 8s)) << "no start in the range";
    ASSERT_TRUE(noted);
    EXPECT_GE(*noted, rangeStart) << test::positionText(*noted);
    EXPECT_LE(*noted, later(rangeStart, test::checkedBuild ? 50 : 25)) << test::positionText(*noted);
    // Out of it: it stops, within a second.
    ASSERT_TRUE(waitForButton(RecordButtonState::started, RecordButtonState::stopped, 8s)) << "no stop past the range";
    ASSERT_TRUE(noted);
    const auto firstStop = *noted;
    EXPECT_GE(firstStop, leaving) << test::positionText(firstStop);
    EXPECT_LE(firstStop, later(leaving, 25)) << test::positionText(firstStop);
    const QString first = recording().lastRecordingPath();
    ASSERT_FALSE(first.isEmpty());

    // The timecode runs from 01:00:04 again, into the range, then stops: once
    // no new second has come for the stop delay, so does the recording.
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped, RecordButtonState::started, 8s))
        << "no start in the range again";
    ASSERT_TRUE(waitForButton(RecordButtonState::started, RecordButtonState::stopped, 10s))
        << "no stop when the timecode stops";
    ASSERT_TRUE(noted);
    const auto secondStop = *noted;
    EXPECT_LT(secondStop, leaving) << "the second run left the range";
    EXPECT_GE(notedAt - notedChange, std::chrono::milliseconds(actions.timecodeStopDelay));
    EXPECT_LE(notedAt - notedChange, std::chrono::milliseconds(actions.timecodeStopDelay) + 1500ms);
    const QString second = recording().lastRecordingPath();
    ASSERT_NE(second, first);

    expectWholeMovie(first, rangeStart, firstStop);
    expectWholeMovie(second, rangeStart, secondStop);
}

} // namespace
} // namespace ltc_timecode_recording_test
} // namespace kestrin
