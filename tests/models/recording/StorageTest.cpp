/*
 * Tests how the disk space monitor turns an estimated data rate and the free space of a volume
 * into a remaining recording time, and when it stops a running recording because too little is
 * left. A refresh reads the estimate inputs, measures the target folder away from the main thread
 * and publishes the figures afterwards. Tests therefore refresh, spin until the expected figure
 * shows, and wait a little longer before asserting that nothing else happened. The fixture
 * supplies fake inputs and a fake volume; other tests measure real folders or let the monitor read
 * frame size, rate and settings from a recording model.
 */
#include "models/recording/Storage.h"

#include "support/RecordingModelDouble.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "models/layout/composition/Resolution.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingScreenMirror.h"
#include "models/recording/RecordingTexts.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include "support/ChildProcess.h"
#include "support/PacedCaptureSource.h"
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace kestrin {
namespace {

using Inputs = Storage::EstimateInputs;

Recording recordingOf(RecordingQuality quality, RecordingVideoCodec video, RecordingAudioCodec audio, bool stopWhenLow) {
    Recording recording;
    recording.quality = quality;
    recording.videoCodec = video;
    recording.audioCodec = audio;
    recording.stopWhenLowStorage = stopWhenLow;
    return recording;
}

// The baseline most cases start from. At up to 30 fps it costs (8,000,000 + 128,000) / 8 =
// 1,016,000 bytes per second, and the byte figures in the fixture tests are derived from that
// rate. The folder is left unset and stopping on low space is on.
Inputs hd(double fps) {
    Inputs inputs;
    inputs.resolution = QSize(1920, 1080);
    inputs.framesPerSecond = fps;
    inputs.recording = recordingOf(RecordingQuality::high, RecordingVideoCodec::h264, RecordingAudioCodec::aac, true);
    inputs.enabledAudioChannels = 2;
    inputs.audioSampleRate = 48000;
    return inputs;
}

TEST(StorageRateTest, DataRateFollowsTheTable) {
    struct Case {
        const char* name;
        Inputs inputs;
        std::int64_t bytesPerSecond;
    };
    // Takes the inputs by value, so each row edits its own copy and no case leaks into the next.
    auto with = [](Inputs inputs, auto change) {
        change(inputs);
        return inputs;
    };
    // Rates are summed in bits and divided by 8 at the end. Above 30 fps the video share grows
    // from 8,000,000 to 10,400,000, giving 1,316,000 bytes. Eight PCM channels need 48,000 x 16 x
    // 8 = 6,144,000 bits. The ProRes Proxy rows pin the switch between columns: 1280x720 costs a
    // flat 23,000,000 bits, while 1280x721 is scaled by its pixels against 1920x1080, 922,880 /
    // 2,073,600 of 45,000,000, cut to 20,027,777 bits before the division.
    const Case cases[] = {
        // 8,000,000 video + 128,000 audio bits.
        {"1080p29.97 H.264 high, AAC stereo", hd(29.97), 1'016'000},
        {"above 30 fps adds 30 %", hd(59.94), (10'400'000 + 128'000) / 8},
        {"24 fps", hd(24), 1'016'000},
        {"HEVC ultra high", with(hd(25), [](Inputs& i) { i.recording = recordingOf(RecordingQuality::ultraHigh, RecordingVideoCodec::hevc, RecordingAudioCodec::aac, true); }),
         (7'000'000 + 128'000) / 8},
        {"ProRes ignores quality", with(hd(29.97), [](Inputs& i) { i.recording.videoCodec = RecordingVideoCodec::proRes422; i.recording.quality = RecordingQuality::ultraLow; }),
         (147'000'000 + 128'000) / 8},
        {"ProRes Proxy 720p uses the small column",
         with(hd(30), [](Inputs& i) { i.resolution = QSize(1280, 720); i.recording.videoCodec = RecordingVideoCodec::proRes422Proxy; i.enabledAudioChannels = 0; }),
         23'000'000 / 8},
        {"one row more uses the large column",
         with(hd(30), [](Inputs& i) { i.resolution = QSize(1280, 721); i.recording.videoCodec = RecordingVideoCodec::proRes422Proxy; i.enabledAudioChannels = 0; }),
         std::int64_t(1280.0 * 721 * (45'000'000 / 2'073'600.0)) / 8},
        {"PCM 48 kHz 8 channels",
         with(hd(29.97), [](Inputs& i) { i.recording.audioCodec = RecordingAudioCodec::linearPCM; i.enabledAudioChannels = 8; }),
         (8'000'000 + 6'144'000) / 8},
        {"no resolution", with(hd(30), [](Inputs& i) { i.resolution.reset(); }), 0},
        {"frame rate unknown counts as index 0", with(hd(std::numeric_limits<double>::quiet_NaN()), [](Inputs&) {}), 1'016'000},
    };
    // The row's name is printed on failure, because the numbers alone would not tell which case
    // broke.
    for (const auto& c : cases) {
        EXPECT_EQ(Storage::bytesPerSecond(c.inputs), c.bytesPerSecond) << c.name;
    }
}

// A storage monitor with fake inputs and a fake volume that remembers where it
// was measured.
class StorageTest : public ::testing::Test {
protected:
    // Both providers read the fixture when they are called, not when they are set. A test can
    // therefore change `inputs` or `space` and see the effect at its next refresh. The model is
    // already recording before the monitor gets it, so low space has something to stop from the
    // first refresh.
    void SetUp() override {
        storage = Storage::make();
        model.modifyState([](RecordingModelState& state) { state.recording = true; });
        storage->setRecordingModel(&model);
        storage->setEstimateInputsProvider([this] { return std::optional<Inputs>(inputs); });
        storage->setSpaceProvider([this](const std::filesystem::path& folder) {
            // Measurements arrive on another thread while the test thread reads the list, so both
            // sides take this mutex.
            std::lock_guard lock(mutex);
            // Sticky: one measurement on the main thread is enough to keep the flag set, so
            // checking it once at the end of a test covers all of that test's refreshes.
            measuredOnMain = measuredOnMain || isMainThread();
            measuredFolders.push_back(folder);
            return space;
        });
    }
    // The providers capture the fixture, and its mutex and folder list are destroyed before
    // `storage` because they are declared after it. A beat still scheduled at that point would use
    // dead members, so the heartbeat is cancelled first.
    void TearDown() override { storage->cancelHeartbeatOnQueue(); }

    // Counts every measurement since the test began and is never reset, which is why tests wait
    // for running totals or compare with an earlier count.
    std::size_t measurements() {
        std::lock_guard lock(mutex);
        return measuredFolders.size();
    }

    test::RecordingModelDouble model;
    std::shared_ptr<Storage> storage;
    Inputs inputs = hd(29.97);
    // Total first, then free. The free figure is exactly 100,000 seconds of the baseline rate,
    // which keeps the expected time a round number.
    Storage::Space space{2'000'000'000'000, 101'600'000'000};
    std::mutex mutex;
    bool measuredOnMain = false;
    std::vector<std::filesystem::path> measuredFolders;
};

// Waits for every measurement started so far to be published.
void settle() { test::spinFor(std::chrono::milliseconds(50)); }

TEST_F(StorageTest, EstimatePublishesFiguresAndTimeLeft) {
    storage->refreshRecordingTimeEstimate();
    // The refresh returns before the measurement is published, so the figures must be waited for.
    // Reading them right after the call could find them still empty.
    ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes().has_value(); }));
    EXPECT_EQ(storage->totalDiskSpaceInBytes(), 2'000'000'000'000);
    EXPECT_EQ(storage->freeDiskSpaceInBytes(), 101'600'000'000);
    // 101,600,000,000 / 1,016,000 = 100,000 seconds.
    EXPECT_EQ(storage->recordingTimeMessage(),
              Texts::storageMonitorRecordingTimeInfo(DateComponentsFormatter::hoursMinutes(100'000))
                  .resolved());
    EXPECT_TRUE(model.calls.empty());
    // Usage is the used share of the volume: 1 - 101.6 / 2,000 = 0.9492.
    EXPECT_NEAR(storage->diskUsage(), 0.9492, 1e-4);

    struct Case {
        const char* name;
        std::optional<QSize> resolution;
        std::optional<std::int64_t> free;
    };
    // Each row takes away one of the two figures the time depends on and sets the other, so the
    // rows do not depend on their order.
    const Case unknown[] = {{"no resolution", std::nullopt, 101'600'000'000}, {"no free space", QSize(1920, 1080), std::nullopt}};
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.name);
        inputs.resolution = c.resolution;
        space.free = c.free;
        storage->refreshRecordingTimeEstimate();
        // In the first row the free figure is the one already published, so this wait passes at
        // once. It is the settling afterwards that gives the new refresh time to change the
        // message.
        ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes() == c.free; }));
        settle();
        EXPECT_EQ(storage->recordingTimeMessage(), localized("STORAGE_MONITOR_RECORDING_TIME_UNKNOWN"));
        EXPECT_TRUE(model.calls.empty()) << "unknown figures never count as low";
    }
    EXPECT_FALSE(measuredOnMain);
}

// Checks the low-space limit to the byte, then that one recording is stopped once however often
// the monitor refreshes. The model double does not leave the recording state by itself, so the
// test flips the flag between recordings.
TEST_F(StorageTest, LowSpaceStopsTheRunningRecordingOnce) {
    // Ten minutes at 1,016,000 bytes per second need 609,600,000 bytes.
    space.free = 609'600'001;
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes() == 609'600'001; }));
    settle();
    EXPECT_TRUE(model.calls.empty());

    // Exactly ten minutes left already counts as low. The byte more used before did not, so the
    // limit is inclusive.
    space.free = 609'600'000;
    for (int i = 0; i < 3; ++i) {
        storage->refreshRecordingTimeEstimate();
    }
    // One measurement from the first refresh and three from the loop. Waiting for the total makes
    // sure all three low results had the chance to stop the recording before the calls are
    // counted.
    ASSERT_TRUE(test::spinUntil([&] { return measurements() == 4; }));
    settle();
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_EQ(model.calls[0],
              "stopForLowStorage(" + ByteCountFormatter::megabytes().string(609'600'000).toStdString() + ")");

    // The next recording on the same full disk is stopped as well.
    model.modifyState([](RecordingModelState& state) { state.recording = false; });
    // This refresh lets the monitor see the model not recording on a disk that is still full. It
    // must not add a call, or the wait for exactly two calls below would be met too early or
    // never.
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return measurements() == 5; }));
    settle();
    model.modifyState([](RecordingModelState& state) { state.recording = true; });
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return model.calls.size() == 2; }));

    // Asked not to stop: figures still update, nothing is stopped.
    model.modifyState([](RecordingModelState& state) { state.recording = false; });
    storage->refreshRecordingTimeEstimate();
    // Seven is 4 + 1 with recording off + 1 that stopped the second recording + 1 for the refresh
    // just made.
    ASSERT_TRUE(test::spinUntil([&] { return measurements() == 7; }));
    settle();
    model.modifyState([](RecordingModelState& state) { state.recording = true; });
    inputs.recording.stopWhenLowStorage = false;
    // 1,000 bytes are less than a thousandth of a second at this rate, so the switched-off setting
    // is the one thing that keeps the recording going.
    space.free = 1000;
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes() == 1000; }));
    settle();
    EXPECT_EQ(model.calls.size(), 2u);
    EXPECT_FALSE(measuredOnMain);
}

// Covers both ways to end the heartbeat: the cancel that reports whether anything was pending, and
// the stop that is only queued. Each is followed by a silent period to prove that no beat survives
// it.
TEST_F(StorageTest, HeartbeatMeasuresOffTheMainThreadUntilCancelled) {
    storage->setHeartbeatInterval(std::chrono::milliseconds(100));
    // The result is true when there was nothing to cancel, and false further down when a scheduled
    // beat had to be withdrawn.
    EXPECT_TRUE(storage->cancelHeartbeatOnQueue()) << "nothing scheduled yet";
    std::string label;
    // The call to `sync` returns after its block has run, so the label is filled in before it is
    // compared. It is read inside the block because it belongs to the queue that is executing.
    storage->heartbeatQueue().sync([&] { label = *SerialQueue::currentLabel(); });
    EXPECT_EQ(label, "app.kestrinhq.Kestrin.storageHeartbeat");

    storage->startHeartbeat();
    // Three measurements show that the beat schedules itself again; a single one could come from
    // the start alone.
    ASSERT_TRUE(test::spinUntil([&] { return measurements() >= 3; }));
    EXPECT_FALSE(storage->cancelHeartbeatOnQueue());
    // A measurement already under way when the heartbeat was cancelled may still finish. Settling
    // lets it in before the count is taken, so it is not mistaken for a new beat.
    settle();
    const auto count = measurements();
    // Long enough for three more beats at 100 ms, so a surviving heartbeat would raise the count.
    test::spinFor(std::chrono::milliseconds(350));
    EXPECT_EQ(measurements(), count) << "no heartbeat after cancelling";

    // The main thread's stop, queued behind a start, never waits.
    storage->startHeartbeat();
    ASSERT_TRUE(test::spinUntil([&] { return measurements() >= count + 2; }));
    storage->stopHeartbeat();
    // The cancel runs on the heartbeat queue behind the stop queued just before it, so by then
    // nothing is left to withdraw and the answer is true again.
    EXPECT_TRUE(storage->cancelHeartbeatOnQueue()) << "the stop already cancelled the next one";
    settle();
    const auto stopped = measurements();
    test::spinFor(std::chrono::milliseconds(350));
    EXPECT_EQ(measurements(), stopped) << "no heartbeat after stopping";
    EXPECT_FALSE(measuredOnMain);
}

// Capture that starts again (a second start, a wake) keeps one heartbeat.
TEST_F(StorageTest, ASecondStartKeepsOneHeartbeat) {
    // Slower than in the previous test, so that one and two heartbeats differ by several beats
    // within the second observed.
    storage->setHeartbeatInterval(std::chrono::milliseconds(200));
    storage->startHeartbeat();
    storage->startHeartbeat();
    // Counting begins once beats have been seen, which keeps the start-up of the two calls out of
    // the observed second.
    ASSERT_TRUE(test::spinUntil([&] { return measurements() >= 2; }));
    // The limit of 6 leaves one beat of slack for the edge of the window and stays well below what
    // two heartbeats would reach.
    const auto first = measurements();
    test::spinFor(std::chrono::milliseconds(1000));
    // One beat every 200 ms is five in the second; two of them would be ten.
    EXPECT_LE(measurements() - first, 6u);
}

// No space provider is set here, so the monitor asks the real file system, and the df tool serves
// as an independent answer for the same folder.
TEST(StorageVolumeTest, FiguresMatchDfForTheFolderRecordingsGoTo) {
    // The chosen folder may sit on any mount; /dev/shm is a volume of its own.
    std::vector<QString> roots = {QDir::tempPath()};
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        roots.push_back(QStringLiteral("/dev/shm"));
    }
    for (const QString& root : roots) {
        SCOPED_TRACE(root.toStdString());
        // The trailing X characters are replaced by a unique suffix, and the folder is removed
        // when the loop body ends, so both roots are left as they were found.
        QTemporaryDir destination(root + QStringLiteral("/kestrin-storage-XXXXXX"));
        ASSERT_TRUE(destination.isValid());
        // An existing local folder must come back unchanged; otherwise the comparison below could
        // be made against a different volume.
        const auto folder = Storage::recordingDirectory(QUrl::fromLocalFile(destination.path()));
        ASSERT_EQ(folder, std::filesystem::path(destination.path().toStdString()));

        test::RecordingModelDouble model;
        auto storage = Storage::make();
        storage->setRecordingModel(&model);
        storage->setEstimateInputsProvider([&] {
            Inputs inputs = hd(30);
            inputs.folder = folder;
            return std::optional<Inputs>(inputs);
        });
        storage->refreshRecordingTimeEstimate();
        ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes().has_value(); }));

        // With -B1 df answers in bytes, so no rounding to blocks gets in the way. The avail column
        // is the space ordinary users may fill, which can be less than all unused blocks.
        const auto df = test::runProgram({"df", "-B1", "--output=size,avail", destination.path().toStdString()});
        ASSERT_EQ(df.exitCode, 0);
        const QStringList lines = QString::fromStdString(df.output).split('\n', Qt::SkipEmptyParts);
        // One header line and one line of values. The empty part after the last line break is
        // skipped by the split.
        ASSERT_EQ(lines.size(), 2);
        // The columns are padded with runs of spaces; these are collapsed first, or the split
        // would yield empty fields.
        const QStringList fields = lines[1].simplified().split(' ');
        ASSERT_EQ(fields.size(), 2);
        // The size of the volume does not change as files come and go, so it has to match exactly,
        // unlike the free space.
        EXPECT_EQ(storage->totalDiskSpaceInBytes(), fields[0].toLongLong());
        // Others write to the same disk meanwhile; allow for a little drift.
        EXPECT_NEAR(double(*storage->freeDiskSpaceInBytes()), fields[1].toDouble(), 64.0 * 1024 * 1024);
    }
}

// Each kind of unusable choice has to give the same fallback folder: no choice, a local path that
// does not exist, a URL that is not a local file, and a path that is a file.
TEST(StorageVolumeTest, RecordingsFallBackToTheDesktopWhenTheChoiceIsGone) {
    const auto fallback = Storage::desktopFallbackDirectory();
    std::error_code ec;
    // With an error code passed in, a missing folder gives false and a normal test failure rather
    // than an exception.
    EXPECT_TRUE(std::filesystem::is_directory(fallback, ec)) << fallback;
    EXPECT_EQ(Storage::recordingDirectory(std::nullopt), fallback);
    EXPECT_EQ(Storage::recordingDirectory(QUrl::fromLocalFile("/nonexistent/kestrin/recordings")), fallback);
    EXPECT_EQ(Storage::recordingDirectory(QUrl("https://example.org/recordings")), fallback);
    // A file is no folder.
    QTemporaryDir dir;
    QFile file(dir.filePath("take.mov"));
    // Opening for writing creates the file, so the path exists and can be turned down solely for
    // not being a folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(Storage::recordingDirectory(QUrl::fromLocalFile(file.fileName())), fallback);
    // A folder that cannot be measured gives no figures.
    auto storage = Storage::make();
    // Failure is an empty result, which the monitor can show as unknown. Zero bytes would read as
    // a full disk.
    EXPECT_FALSE(storage->fileSystemSpace(std::filesystem::path("/nonexistent/kestrin")).has_value());
    EXPECT_FALSE(storage->volumeSpace(std::filesystem::path("/nonexistent/kestrin"), true).has_value());
}

// The current time is passed in, so frame ages are exact and the test needs no waiting. A frame
// 500 ms old counts as arriving and one 2 seconds old does not.
TEST(StorageHealthTest, HealthLineShowsFramesOnlyWhileTheyArrive) {
    const auto now = std::chrono::steady_clock::now();
    Storage::HealthInputs live;
    live.tracksFrameArrival = true;
    live.framesPerSecond = 29.97;
    live.lastFrameDate = now - std::chrono::milliseconds(500);
    live.resolution = QSize(1920, 1080);
    // A device name can hold a line break. It has to appear as a backslash and an n, so the health
    // report stays one line and the name cannot pass for a log entry of its own.
    live.videoDevice = QStringLiteral("Cam\n[Info] forged");
    // 157,286,400 bytes are 150 x 1,048,576, so the memory figure counts in units of 1,048,576
    // bytes.
    EXPECT_EQ(Storage::healthText(live, 157'286'400, true, now).toStdString(),
              "Health: 29.97 fps, " + Resolution::displayName(1920, 1080).toStdString() +
                  ", video: Cam\\n[Info] forged, audio: none, memory: 150 MB, recording: yes");
    // The copy still carries 29.97 fps, yet 0.00 is expected: the age of the last frame decides,
    // not the stored rate. An unknown memory size is written as 0 MB.
    Storage::HealthInputs stale = live;
    stale.lastFrameDate = now - std::chrono::seconds(2);
    stale.resolution.reset();
    stale.videoDevice.reset();
    EXPECT_EQ(Storage::healthText(stale, std::nullopt, false, now),
              "Health: 0.00 fps, no video, video: none, audio: none, memory: 0 MB, recording: no");
}

// Nothing was refreshed, so the texts are absent while the usage falls back to a plain 0 that can
// be used without a check.
TEST(StorageFormatterTest, NoFiguresNoTexts) {
    auto storage = Storage::make();
    EXPECT_FALSE(storage->usedDiskSpaceText().has_value());
    EXPECT_FALSE(storage->temporaryUsedDiskSpaceText().has_value());
    EXPECT_EQ(storage->diskUsage(), 0);
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// Without a provider of its own the monitor reads the running engine: the
// frame size and rate the camera delivers, so a filling disk stops the
// recording even though nobody set an estimate.
TEST(StorageEngineInputsTest, TheEnginesOwnFormatGivesTheRateThatStopsALowDisk) {
    DeviceSettings settings;
    test::RecordingModelDouble model;
    model.setDeviceSettings(&settings);
    auto storage = Storage::make();
    storage->setRecordingModel(&model);
    // Atomic because the test thread changes it while the space provider reads it from the
    // measuring thread.
    std::atomic<std::int64_t> free{std::int64_t(1) << 40};
    storage->setSpaceProvider([&](const std::filesystem::path&) {
        return Storage::Space{std::int64_t(2) << 40, free.load()};
    });
    model.modifyState([](RecordingModelState& state) { state.recording = true; });

    // Before the first frame nothing can be estimated, and nothing stops.
    free = 1'000'000;
    // So little space would be low for a real rate, but without a frame size the rate is 0 and the
    // time stays unknown.
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes() == 1'000'000; }));
    EXPECT_EQ(storage->recordingTimeMessage(),
              LocalizedStringResource::plain("STORAGE_MONITOR_RECORDING_TIME_UNKNOWN").resolved());

    // Frames of 640x360 arrive from here on. The source is declared after the model it feeds and
    // so is destroyed before it.
    test::PacedCaptureSource source(model, 640, 360);
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().frameSize().has_value(); }));
    free = 1'000'001;
    // One byte more than before, so the wait can tell this refresh from the earlier one. 1,000,001
    // bytes last ten minutes only below about 1,667 bytes per second, far less than the estimate
    // for this picture.
    storage->refreshRecordingTimeEstimate();
    ASSERT_TRUE(test::spinUntil([&] { return storage->freeDiskSpaceInBytes() == 1'000'001; }));
    EXPECT_NE(storage->recordingTimeMessage(),
              LocalizedStringResource::plain("STORAGE_MONITOR_RECORDING_TIME_UNKNOWN").resolved());
    // Searched by prefix, because the model double may hold other calls and the argument is a
    // formatted size.
    EXPECT_NE(std::find_if(model.calls.begin(), model.calls.end(),
                           [](const std::string& call) { return call.starts_with("stopForLowStorage"); }),
              model.calls.end());
}

// The test never asks for a refresh: setting a different capture rate has to cause the measurement
// by itself, since the time left depends on the rate.
TEST(StorageEngineInputsTest, AChangedFrameRateMeasuresAgain) {
    DeviceSettings settings;
    RecordingModel model;
    model.setDeviceSettings(&settings);
    std::atomic<int> measured{0};
    model.storage()->setSpaceProvider([&](const std::filesystem::path&) {
        ++measured;
        return Storage::Space{std::int64_t(2) << 40, std::int64_t(1) << 40};
    });
    const FrameRateRange range{{1, 60}, {1, 1}, true};
    for (const int fps : {25, 50}) {
        SCOPED_TRACE(fps);
        const int before = measured.load();
        model.screenMirror().setActiveVideoCaptureFrameRate(FrameRate{range, {1, fps}, {1, fps}});
        EXPECT_TRUE(test::spinUntil([&] { return measured.load() > before; }));
    }
    // The same rate again measures nothing.
    test::spinFor(std::chrono::milliseconds(50));
    // Taken after a pause, so measurements still running from the change to 50 fps are included
    // and cannot be blamed on the repeated rate.
    const int settled = measured.load();
    model.screenMirror().setActiveVideoCaptureFrameRate(FrameRate{range, {1, 50}, {1, 50}});
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(measured.load(), settled);
}

// A chosen folder that is gone: the take goes to the Desktop, so the home
// folder is measured and the low-space stop still fires. Only a folder on an
// external-media mount that is gone (an unplugged disk) has no figures.
TEST(StorageEngineInputsTest, AChosenFolderThatIsGoneMeasuresHomeUnlessItWasOnExternalMedia) {
    DeviceSettings settings;
    test::RecordingModelDouble model;
    model.setDeviceSettings(&settings);
    auto storage = Storage::make();
    storage->setRecordingModel(&model);
    model.modifyState([](RecordingModelState& state) { state.recording = true; });
    test::PacedCaptureSource source(model, 640, 360);
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().frameSize().has_value(); }));
    // Asked from the monitor itself, so the provider below compares with the very path the monitor
    // will measure.
    const std::filesystem::path home = storage->homeDirectory();
    std::mutex lock;
    std::vector<std::filesystem::path> measured;
    // Home has figures; any other folder answers as a gone one does.
    storage->setSpaceProvider([&](const std::filesystem::path& folder) {
        std::lock_guard guard(lock);
        measured.push_back(folder);
        return folder == home ? Storage::Space{std::int64_t(2) << 40, 1} : Storage::Space{};
    });
    // Points the settings at a folder, refreshes, and returns the folder measured last. Using the
    // last one keeps the answer right if several measurements happen on the way.
    const auto measure = [&](const QString& path) {
        {
            // The lock is held only for the clearing. The provider takes the same mutex, so it
            // must be free again before the refresh.
            std::lock_guard guard(lock);
            measured.clear();
        }
        settings.setRecordingArchive(FileArchive::local(QUrl::fromLocalFile(path)));
        storage->refreshRecordingTimeEstimate();
        EXPECT_TRUE(test::spinUntil([&] {
            std::lock_guard guard(lock);
            return !measured.empty();
        }));
        // Gives the figures time to be published, because callers read the free space right after
        // this returns.
        test::spinFor(std::chrono::milliseconds(50));
        std::lock_guard guard(lock);
        // If no measurement came, an empty path is returned, which fails the caller's comparison
        // instead of reading from an empty list.
        return measured.empty() ? std::filesystem::path() : measured.back();
    };

    // Held by pointer so that the folder can be deleted in the middle of the test while its path
    // is kept in `gone`.
    auto destination = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(destination->isValid());
    const QString gone = destination->path();
    EXPECT_EQ(measure(gone), std::filesystem::path(gone.toStdString())) << "a folder that is there";
    destination.reset();
    ASSERT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(measure(gone), home);
    // One byte is the figure given for home alone, so this proves that the published space is
    // home's and not that of the missing folder.
    EXPECT_EQ(storage->freeDiskSpaceInBytes(), std::optional<std::int64_t>(1));
    EXPECT_NE(std::find_if(model.calls.begin(), model.calls.end(),
                           [](const std::string& call) { return call.starts_with("stopForLowStorage"); }),
              model.calls.end())
        << "the low-space stop still fires";

    for (const char* unplugged : {"/media/kestrin-absent/Shows", "/run/media/operator/kestrin-absent/Shows",
                                  "/mnt/kestrin-absent/Shows"}) {
        SCOPED_TRACE(unplugged);
        ASSERT_FALSE(QFileInfo::exists(QString::fromUtf8(unplugged)));
        // The missing folder itself is asked about, not home: showing the home disk's figures for
        // an unplugged disk would be misleading.
        EXPECT_EQ(measure(QString::fromUtf8(unplugged)), std::filesystem::path(unplugged));
        // Before the first of these paths, the byte measured for home is still published; the
        // empty result has to replace it rather than leave it standing.
        EXPECT_TRUE(test::spinUntil([&] { return !storage->freeDiskSpaceInBytes().has_value(); }));
        EXPECT_FALSE(storage->totalDiskSpaceInBytes().has_value());
        EXPECT_EQ(storage->recordingTimeMessage(),
                  LocalizedStringResource::plain("STORAGE_MONITOR_RECORDING_TIME_UNKNOWN").resolved());
    }
}

// The destination and the channels are this computer's: an engine without
// its device settings measures nothing and publishes nothing.
TEST(StorageEngineInputsTest, AnEngineWithoutDeviceSettingsEstimatesNothing) {
    RecordingModel model;
    std::atomic<int> measured{0};
    model.storage()->setSpaceProvider([&](const std::filesystem::path&) {
        ++measured;
        return Storage::Space{std::int64_t(2) << 40, std::int64_t(1) << 40};
    });
    model.storage()->refreshRecordingTimeEstimate();
    // There is no event to wait for when nothing should happen, so the test allows a fixed time in
    // which a measurement would have shown up.
    test::spinFor(std::chrono::milliseconds(150));
    EXPECT_EQ(measured.load(), 0);
    EXPECT_FALSE(model.storage()->freeDiskSpaceInBytes().has_value());
    // Empty, not the text for an unknown time: that text would mean a refresh had been published.
    EXPECT_TRUE(model.storage()->recordingTimeMessage().isEmpty());
}

TEST(StorageEngineInputsTest, WithoutStoredChannelSettingsNoSoundIsCounted) {
    DeviceSettings settings;
    RecordingModel model;
    model.setDeviceSettings(&settings);
    constexpr std::int64_t free = std::int64_t(1) << 40;
    model.storage()->setSpaceProvider([&](const std::filesystem::path&) { return Storage::Space{free * 2, free}; });
    test::PacedCaptureSource source(model, 640, 360);
    // Both are needed before going on, because the expected text is computed from the audio
    // input's sample rate and dereferences it.
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().frameSize() && model.intake().audioInput(); }));

    // The picture alone: no stored channel settings, so no enabled channel.
    // Once the source's first sound has been read the engine stores the
    // device's channels with their default enabling, and from then on those
    // count. The paced camera's measured rate drifts around 30 fps on a busy
    // machine, and the estimate shown was made at some earlier refresh, so the
    // shown text is the cost of one of the inputs read at a refresh since.
    const auto textFor = [&](double fps, int enabledChannels) {
        Inputs inputs;
        inputs.resolution = QSize(640, 360);
        inputs.framesPerSecond = fps;
        inputs.recording = model.recordingSettings();
        inputs.enabledAudioChannels = enabledChannels;
        inputs.audioSampleRate = static_cast<std::int64_t>(model.intake().audioInput()->sampleRate);
        const std::int64_t rate = Storage::bytesPerSecond(inputs);
        // The rate is the divisor of the time below, so a zero here would make the expected text
        // meaningless.
        EXPECT_GT(rate, 0);
        return Texts::storageMonitorRecordingTimeInfo(DateComponentsFormatter::hoursMinutes(double(free) / double(rate)))
            .resolved();
    };
    // Reads the stored settings afresh each time, giving 0 until the engine has stored the
    // device's channels and the number of enabled ones afterwards.
    const auto enabledStored = [&] {
        int enabled = 0;
        for (const auto& channel : settings.audioCaptureDeviceConfiguration().currentChannels())
            enabled += channel.isEnabled ? 1 : 0;
        return enabled;
    };
    const auto shown = [&] { return model.storage()->recordingTimeMessage(); };
    // Collects a text for each refresh made here. One text would not do: the video rate rises by
    // 30 % above 30 fps, so a measured rate drifting across 30 changes the estimate clearly.
    std::set<QString> expected;
    const auto refresh = [&] {
        // The inputs are noted just before the refresh reads them, so the text it leads to is
        // normally in the set by the time it shows.
        expected.insert(textFor(model.frameAnalyzer().framesPerSecond(), enabledStored()));
        model.storage()->refreshRecordingTimeEstimate();
    };
    refresh();
    // Each failed look adds the current inputs to the set and refreshes again, so the test ends as
    // soon as the shown text matches one of them.
    EXPECT_TRUE(test::spinUntil([&] {
        if (expected.count(shown())) return true;
        refresh();
        return false;
    }))
        << shown().toStdString() << " instead of " << expected.begin()->toStdString();
}

} // namespace
} // namespace kestrin
