/*
 * Exercises the recording model's state records, start configuration, quality values and timer
 * text. Each test builds its own objects, connects counting lambdas to change signals where
 * notices matter, drives the setters, then compares the counts and the values read back. The
 * lambdas are connected without a context object, so they run directly on the emitting thread and
 * the plain counters need no lock. Helper threads appear only where locking is under test, and
 * they are waited for before the model they use is destroyed.
 */
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingViewModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Whether another thread could take the lock while an observer runs; the
// futures are kept past the notice, so a held lock cannot hang the test.
struct LockProbe {
    // Refers to the model's own mutex, so a probe must be declared after its model: it is then
    // destroyed first, and the futures from std::async wait for their tasks while the mutex still
    // exists.
    std::mutex& lock;
    std::vector<std::future<void>> attempts;
    std::vector<bool> freeDuringNotice;

    void probe() {
        attempts.push_back(std::async(std::launch::async, [this] { std::lock_guard held(lock); }));
        // A lock held by the notifying thread makes the wait run out after two seconds and records
        // false; otherwise the task finishes and true is recorded.
        freeDuringNotice.push_back(attempts.back().wait_for(2s) == std::future_status::ready);
    }
};

TEST(RecordingModelStateTest, ObserversAreToldOutsideTheLockAndOnlyOfChanges) {
    RecordingModel model;
    LockProbe probe{model.stateLock(), {}, {}};
    int notices = 0;
    QObject::connect(&model, &RecordingModel::stateChanged, [&] {
        ++notices;
        probe.probe();
    });

    model.modifyState([](RecordingModelState& state) { state.recording = true; });
    // Writes the value already stored, so this call must stay silent, as must setState below with
    // an equal snapshot. Of the three writes only the first counts.
    model.modifyState([](RecordingModelState& state) { state.recording = true; });
    RecordingModelState same = model.stateSnapshot();
    model.setState(same);

    EXPECT_EQ(notices, 1);
    // Comparing whole vectors checks both that one probe ran and that it got the lock.
    EXPECT_EQ(probe.freeDuringNotice, std::vector<bool>{true});
}

TEST(RecordingModelStateTest, InternalRecordNotifiesOutsideItsOwnLock) {
    RecordingModel model;
    int notices = 0;
    // Kept past the notice, so that a held lock cannot hang the test.
    std::vector<std::future<RecordingModelInternalState>> reads;
    std::vector<bool> readable;
    // The read goes through the public snapshot call on another thread, so it finishes in time
    // only if that call can get its lock during the notice.
    QObject::connect(&model, &RecordingModel::internalStateChanged, [&] {
        ++notices;
        reads.push_back(std::async(std::launch::async, [&] { return model.internalStateSnapshot(); }));
        readable.push_back(reads.back().wait_for(2s) == std::future_status::ready);
    });

    model.modifyInternalState([](RecordingModelInternalState& state) { state.needsResume = true; });
    model.setInternalState(model.internalStateSnapshot());

    EXPECT_EQ(notices, 1);
    EXPECT_EQ(readable, std::vector<bool>{true});
    ASSERT_EQ(reads.size(), 1u);
    // The snapshot was requested inside the notice, so the new value must be stored before
    // observers are told. The size assertion above keeps front() off an empty vector.
    EXPECT_TRUE(reads.front().get().needsResume);
}

TEST(RecordingModelStateTest, ConcurrentChangesOfOneRecordAreNotLost) {
    RecordingModel model;
    // Must stay even: each flag is flipped this many times and has to end where it started, at
    // false. With 4999 flips it would end true.
    constexpr int rounds = 5000;
    // Each writer counts in the offset and flips a flag of its own: a
    // read-modify-write split by another thread's write would lose a count.
    auto writer = [&](bool audio) {
        for (int i = 0; i < rounds; ++i) {
            model.modifyState([audio](RecordingModelState& state) {
                // An unset offset counts as 0, so the first write stores 1 and two writers of 5000
                // rounds reach 10000, which a double holds exactly.
                state.userAudioOffset = state.userAudioOffset.value_or(0) + 1;
                if (audio) state.didAnalyzeAudio = !state.didAnalyzeAudio;
                else state.videoSwitching = !state.videoSwitching;
            });
        }
    };
    std::thread a(writer, true);
    std::thread b(writer, false);
    // Both joins must come before the snapshot, which would otherwise catch a partial count, and
    // before the model goes away, since the writers hold it by reference.
    a.join();
    b.join();

    const auto state = model.stateSnapshot();
    ASSERT_TRUE(state.userAudioOffset.has_value());
    EXPECT_EQ(*state.userAudioOffset, 2.0 * rounds);
    EXPECT_FALSE(state.didAnalyzeAudio);
    EXPECT_FALSE(state.videoSwitching);
}

TEST(RecordingModelStateTest, ModelAndViewModelStartFromTheStartRecord) {
    RecordingModelConfig config;
    config.state.userAudioOffset = 0.25;
    config.state.audioSwitching = true;
    config.internalState.needsResume = true;
    // The two devices differ in every field, so a model that swapped video and audio would fail
    // the comparisons below.
    config.videoCaptureDevice = {CaptureFramework::ndi, QStringLiteral("studio-cam"), false, {}};
    config.videoSelectedResolution = Resolution(3840, 2160);
    config.audioCaptureDevice = {CaptureFramework::blackmagic, QStringLiteral("deck-1"), true, {QStringLiteral("SDI"), 2}};

    RecordingModel model(config);

    EXPECT_EQ(model.stateSnapshot(), config.state);
    EXPECT_EQ(model.internalStateSnapshot(), config.internalState);
    EXPECT_EQ(model.screenMirror().videoCaptureDevice(), config.videoCaptureDevice);
    EXPECT_EQ(model.screenMirror().audioCaptureDevice(), config.audioCaptureDevice);
    EXPECT_EQ(model.view().videoCaptureDevice(), config.videoCaptureDevice);
    EXPECT_EQ(model.view().audioCaptureDevice(), config.audioCaptureDevice);
    EXPECT_EQ(model.view().videoSelectedResolution(), Resolution(3840, 2160));
    // The view model leaves the state records to the model.
    EXPECT_FALSE(model.view().recording());
}

TEST(RecordingModelStateTest, DeviceSettingsOffsetOfZeroMeansNoShift) {
    struct Case {
        double offset;
        std::optional<double> expected;
    };
    // Negative zero compares equal to zero and gives no offset, as does NaN, while a negative
    // offset such as -1.5 keeps its sign.
    const Case cases[] = {{0.0, std::nullopt}, {-0.0, std::nullopt}, {0.25, 0.25}, {-1.5, -1.5},
                          {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingModelConfig::userAudioOffset(c.offset), c.expected) << c.offset;
    }
}

TEST(RecordingModelStateTest, QualityStepsByStoredValue) {
    struct Case {
        std::int64_t raw;
        std::optional<RecordingQuality> quality;
        const char* labelKey;
    };
    // A raw value must match exactly: 50 is not rounded to a neighbour, and 0 and 120 are not
    // clamped to the ends.
    const Case cases[] = {
        {20, RecordingQuality::ultraLow, "SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_LOW_LABEL"},
        {40, RecordingQuality::low, "SETTINGS_RECORDING_VIDEO_QUALITY_LOW_LABEL"},
        {60, RecordingQuality::medium, "SETTINGS_RECORDING_VIDEO_QUALITY_MEDIUM_LABEL"},
        {80, RecordingQuality::high, "SETTINGS_RECORDING_VIDEO_QUALITY_HIGH_LABEL"},
        {100, RecordingQuality::ultraHigh, "SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_HIGH_LABEL"},
        {50, std::nullopt, nullptr},
        {0, std::nullopt, nullptr},
        {120, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const auto quality = recordingQualityFromRaw(c.raw);
        EXPECT_EQ(quality, c.quality) << c.raw;
        // Unknown raw values have no quality to dereference, so they skip the round trip and the
        // label check.
        if (!quality) continue;
        EXPECT_EQ(storedValue(*quality), c.raw);
        EXPECT_EQ(label(*quality).key, c.labelKey);
    }
    const std::vector<RecordingQuality> ascending{RecordingQuality::ultraLow, RecordingQuality::low,
                                                  RecordingQuality::medium, RecordingQuality::high,
                                                  RecordingQuality::ultraHigh};
    EXPECT_EQ(allRecordingQualities(), ascending);
}

TEST(RecordingModelStateTest, TimerTellsOnlyOfADifferentText) {
    RecordingTimer timer;
    int notices = 0;
    QObject::connect(&timer, &RecordingTimer::currentTimeChanged, [&] { ++notices; });

    EXPECT_EQ(timer.displayText(), QStringLiteral("00:00:00"));
    // The timer starts without a time, so clearing it here is no change. The two notices come from
    // the first 00:00:01 and from the final clear.
    timer.setCurrentTime(std::nullopt);
    timer.setCurrentTime(QStringLiteral("00:00:01"));
    timer.setCurrentTime(QStringLiteral("00:00:01"));
    EXPECT_EQ(timer.displayText(), QStringLiteral("00:00:01"));
    timer.setCurrentTime(std::nullopt);

    EXPECT_EQ(notices, 2);
    EXPECT_EQ(timer.displayText(), QStringLiteral("00:00:00"));
}

TEST(RecordingModelStateTest, ResettingTheTimerClearsOnlyAShownText) {
    RecordingModel model;
    auto& timer = model.view().recordingTimer();
    int notices = 0;
    // Listens on the model while the time is set on the view model's timer, so this also covers
    // the relay from one to the other.
    QObject::connect(&model, &RecordingModel::recordingTimerTextChanged, [&] { ++notices; });

    model.resetRecordingTimer();
    EXPECT_EQ(notices, 0);
    timer.setCurrentTime(QStringLiteral("00:01:00"));
    EXPECT_EQ(model.recordingTimerText(), QStringLiteral("00:01:00"));
    model.resetRecordingTimer();

    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(timer.currentTime().has_value());
    // Without a time the model's text is empty, unlike the timer's displayText, which falls back
    // to 00:00:00.
    EXPECT_TRUE(model.recordingTimerText().isEmpty());
}

} // namespace
} // namespace kestrin
