// What a started recording's file is encoded with, read back by ffprobe:
// the synthetic camera and the test sound server's pipe sources through the
// capture source, as on a show.
#include "models/capture/AVFModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/recording/RecordingWriterStart.h"

#include "foundation/SerialQueue.h"
#include "platform/SyntheticCamera.h"
#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/TestCaptureSource.h"
#include "support/LogLines.h"
#include "support/TestSoundServer.h"

#include <brellow/CaptureSession.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

#include <sstream>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

TEST(MovieWriterBitRateTest, FollowsPictureSizeQualityAndFrameRate) {
    using C = RecordingVideoCodec;
    using Q = RecordingQuality;
    struct Row {
        C codec;
        VideoDimensions size;
        Q quality;
        double fps;
        std::int64_t expected;
    };
    const Row rows[] = {
        {C::h264, {1920, 1080}, Q::ultraHigh, 30, 16000000},
        {C::h264, {1920, 1080}, Q::ultraHigh, 29.97, 16000000},
        {C::h264, {1920, 1080}, Q::ultraHigh, 59.94, 20800000},
        {C::h264, {1920, 1080}, Q::high, 25, 8000000},
        {C::h264, {1280, 720}, Q::ultraLow, 24, 500000},
        {C::h264, {1280, 720}, Q::ultraHigh, 60, 10400000},
        {C::h264, {1280, 720}, Q::low, 30, 1000000},
        // Above 1280 x 720 the lower rate per pixel applies.
        {C::h264, {1280, 721}, Q::ultraHigh, 30, 7120987},
        {C::h264, {3840, 2160}, Q::ultraHigh, 30, 64000000},
        {C::h264, {640, 360}, Q::medium, 30, 500000},
        {C::hevc, {1280, 720}, Q::ultraHigh, 30, 3000000},
        {C::hevc, {1920, 1080}, Q::ultraHigh, 30, 7000000},
        {C::hevc, {3840, 2160}, Q::ultraHigh, 60, 36400000},
        {C::hevc, {1920, 1080}, Q::medium, 50, 2275000},
        // Nothing measured yet: the factor is 1.
        {C::h264, {1920, 1080}, Q::ultraHigh, 0, 16000000},
        // A rate that is not a number counts as fast.
        {C::h264, {1920, 1080}, Q::ultraHigh, std::nan(""), 20800000},
        // 8K and beyond: no 32-bit overflow.
        {C::h264, {15360, 8640}, Q::ultraHigh, 30, 1024000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.size.width << "x" << row.size.height << " at " << row.fps);
        EXPECT_EQ(RecordingWriterStart::averageBitRate(row.codec, row.size, row.quality, row.fps), row.expected);
    }
    for (const C proRes : {C::proRes422, C::proRes422LT, C::proRes422Proxy}) {
        EXPECT_EQ(RecordingWriterStart::averageBitRate(proRes, VideoDimensions{1920, 1080}, Q::ultraHigh, 60),
                  std::nullopt);
    }
    EXPECT_EQ(RecordingWriterStart::averageBitRate(C::h264, std::nullopt, Q::ultraHigh, 30), std::nullopt);
}

nlohmann::json probe(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                                          path.toStdString()},
                                         60s);
    if (result.exitCode != 0) return {};
    return nlohmann::json::parse(result.output, nullptr, false);
}

const nlohmann::json* stream(const nlohmann::json& info, const char* type) {
    if (!info.contains("streams")) return nullptr;
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") == type) return &s;
    }
    return nullptr;
}

// Bits per second of the video track: its packets over its time span.
double measuredVideoBitRate(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                          "packet=size,pts_time", "-of", "csv=p=0", path.toStdString()},
                                         60s);
    std::istringstream lines(result.output);
    double bytes = 0, first = 1e18, last = -1;
    int packets = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto fields = QByteArray::fromStdString(line).trimmed().split(',');
        if (fields.size() < 2) continue;
        const double time = fields[0].toDouble();
        bytes += fields[1].toDouble();
        first = std::min(first, time);
        last = std::max(last, time);
        ++packets;
    }
    if (packets < 2) return 0;
    // The last frame lasts as long as the others.
    const double span = (last - first) * packets / (packets - 1);
    return bytes * 8 / span;
}

// The coordinator's side of a start as far as the file's sound needs it:
// the model's own channel rendering and verdict, and the device's bit depth.
class DepthSources : public RecordingStartSources {
public:
    DepthSources(RecordingModel& model, std::optional<BitDepth> depth) : model_(model), depth_(depth) {}
    bool sourceHasAudioDevice() const override { return true; }
    std::optional<AudioDeviceChannelSettings> currentAudioChannelSettings() const override { return std::nullopt; }
    AudioChannelRendering audioRendering() const override { return model_.audioChannels().audioSteps().rendering(); }
    AudioFormatSupport audioFormatSupport() const override { return model_.intake().audioFormatSupport(); }
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override { return std::nullopt; }
    std::optional<SampleRate> activeAudioCaptureDeviceSampleRate() const override { return std::nullopt; }
    std::optional<BitDepth> activeAudioCaptureDeviceBitDepth() const override { return depth_; }
    std::vector<DiscoveredAudioDevice> audioCaptureDevicesList() const override { return {}; }
    bool isBatteryLow() const override { return false; }

private:
    RecordingModel& model_;
    std::optional<BitDepth> depth_;
};

// The synthetic camera and one pipe source of the test sound server, into a model.
class CameraAndSoundServer {
public:
    CameraAndSoundServer(RecordingModel& model, const std::string& audioSource)
        : engine_(std::make_shared<CaptureSourceEngine>(model)) {
        AVFModel::Environment environment;
        environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
        environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
        environment.rates = std::make_shared<SoundServerDeviceRates>();
        environment.captureQueue = videoCaptureQueue();
        source_ = AVFModel::make(std::move(environment));
        engine_->setSource(source_);
        source_->setRecordingModel(engine_);
        engine_->setVideoFormat({{640, 360}, std::nullopt});
        engine_->selectAudioCaptureDevice({CaptureFramework::avFoundation, QString::fromStdString(audioSource), false, {}});
        source_->start();
    }
    ~CameraAndSoundServer() {
        source_->stop();
        source_->deselectVideoDevice();
        source_->deselectAudioDevice();
        videoCaptureQueue()->sync([] {});
    }
    bool hasAudio() const { return source_->hasActiveAudioDevice(); }

private:
    std::shared_ptr<CaptureSourceEngine> engine_;
    std::shared_ptr<AVFModel> source_;
};

class MovieWriterStartTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        setenv(SyntheticCamera::environmentVariable, "testsrc2=size=640x360:rate=30,format=nv12", 1);
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event); });
    }
    void TearDown() override {
        model_.reset();
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }
    QString desktop() const { return home_ + QStringLiteral("/Desktop"); }
    QStringList files() const { return QDir(desktop()).entryList(QDir::Files, QDir::Name); }

    // Starts, waits the length, stops; the file's path, empty when any step failed.
    QString record(std::chrono::milliseconds length) {
        model_->toggleRecording(RecordActionSource::user);
        if (!test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; })) return {};
        test::spinFor(length);
        model_->toggleRecording(RecordActionSource::user);
        if (!test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }, 30s)) return {};
        return model_->lastRecordingPath();
    }

    std::unique_ptr<RecordingModel> model_;
    std::vector<RecordingEvent> events_;
};

TEST_F(MovieWriterStartTest, TheCameraAndTheSoundServerGiveTheFileTheSettingsAsk) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    struct Row {
        const char* name;
        RecordingAudioCodec codec;
        const char* source;
        int bytesPerSample;
        int channels;
        std::uint32_t rate;
        std::chrono::milliseconds length;
        const char* audioCodecName;
        // The device's bit depth as the coordinator knows it; none without one.
        std::optional<BitDepth> depth = std::nullopt;
    };
    // Linear PCM takes the device's bit depth, and 16-bit integers when none is known.
    const Row rows[] = {
        {"AAC from the 44.1 kHz stereo source", RecordingAudioCodec::aac, "kestrin_44k_2ch", 2, 2, 44100, 12s, "aac"},
        {"linear PCM from the 48 kHz mono source", RecordingAudioCodec::linearPCM, "kestrin_48k_1ch", 2, 1, 48000, 3s,
         "pcm_s16le"},
        {"linear PCM from the 32-bit source, no depth known", RecordingAudioCodec::linearPCM, "kestrin_96k_8ch", 4, 8,
         96000, 3s, "pcm_s16le"},
        {"linear PCM from the 32-bit integer device", RecordingAudioCodec::linearPCM, "kestrin_96k_8ch", 4, 8, 96000,
         3s, "pcm_s32le", BitDepth{32, false}},
        {"linear PCM from a 32-bit float device", RecordingAudioCodec::linearPCM, "kestrin_48k_1ch", 2, 1, 48000, 3s,
         "pcm_f32le", BitDepth{32, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<DepthSources> sources;
        if (row.depth) sources = std::make_shared<DepthSources>(*model_, row.depth);
        model_->writerStart().setStartSources(sources);
        Recording recording;
        recording.videoCodec = RecordingVideoCodec::h264;
        recording.quality = RecordingQuality::medium;
        recording.audioCodec = row.codec;
        recording.showName = QString::fromLatin1(row.name);
        recording.fileNameComponents = {FileNameComponent::showName};
        model_->setRecordingSettings(recording);

        QString path;
        std::optional<std::int64_t> expectedRate;
        {
            CameraAndSoundServer inputs(*model_, row.source);
            ASSERT_TRUE(test::spinUntil([&] { return inputs.hasAudio(); }, 2s));
            const double seconds = std::chrono::duration<double>(row.length).count() + 4;
            std::thread feeder([&row, seconds] {
                test::TestSoundServer::feed(row.source,
                                            test::TestSoundServer::tone(row.bytesPerSample, row.channels, row.rate,
                                                                        seconds, std::vector<double>(row.channels, 0.5)));
            });
            const bool ready = test::spinUntil(
                [&] {
                    const auto audio = model_->intake().audioInput();
                    return model_->intake().hasCompositedFrame() && audio && audio->sampleRate == row.rate;
                },
                5s);
            if (ready) {
                expectedRate =
                    RecordingWriterStart::averageBitRate(RecordingVideoCodec::h264, VideoDimensions{640, 360},
                                                         recording.quality, model_->frameAnalyzer().framesPerSecond());
                path = record(row.length);
            }
            feeder.join();
            ASSERT_TRUE(ready) << "no picture or no sound reached the engine";
        }
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(row.name) + QStringLiteral(".mov"));

        const auto info = probe(path);
        const auto* video = stream(info, "video");
        const auto* audio = stream(info, "audio");
        ASSERT_TRUE(video && audio);
        EXPECT_EQ(video->value("codec_name", ""), "h264");
        EXPECT_EQ(video->value("profile", ""), "High");
        EXPECT_EQ(audio->value("codec_name", ""), row.audioCodecName);
        EXPECT_EQ(audio->value("sample_rate", ""), std::to_string(row.rate));
        EXPECT_EQ(audio->value("channels", 0), row.channels);
        // FFmpeg reads the QuickTime description item (©des) back as its "comment".
        ASSERT_TRUE(info["format"].contains("tags"));
        EXPECT_EQ(info["format"]["tags"].value("comment", ""), row.name);
        if (row.length >= 10s) {
            ASSERT_TRUE(expectedRate);
            EXPECT_EQ(*expectedRate, 500000);
            // The rate the encoder reaches depends on the frames it kept, which
            // a loaded machine decides in a checked build.
            if (!test::checkedBuild) {
                EXPECT_NEAR(measuredVideoBitRate(path), static_cast<double>(*expectedRate), 0.15 * *expectedRate);
            }
        }
    }
}

// Files already at the names a start would take stay as they are, and two
// starts within one second give two new files.
TEST_F(MovieWriterStartTest, ExistingFilesAreNeverTouchedAndQuickStartsKeepEveryFile) {
    Recording recording;
    recording.showName = QStringLiteral("Gala");
    model_->setRecordingSettings(recording);
    // Whatever second the starts fall in, its name is taken.
    const QByteArray kept = "an earlier recording";
    const auto now = QDateTime::currentDateTime();
    QStringList existing;
    for (int second = 0; second < 30; ++second) {
        const QString name = recording.fileName(now.addSecs(second), false) + QStringLiteral(".mov");
        QFile file(QDir(desktop()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
        existing << name;
    }
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    const QString first = record(100ms);
    const QString second = record(100ms);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const auto& name : existing) {
        QFile file(QDir(desktop()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), kept) << name.toStdString();
    }
    EXPECT_EQ(files().size(), existing.size() + 2);
    for (const auto& path : {first, second}) {
        const auto info = probe(path);
        ASSERT_NE(stream(info, "video"), nullptr) << path.toStdString();
    }
}

// The file takes the format's rate; the bit rate takes the rate the frames
// were measured at, counted as 30 or less before any was measured.
TEST_F(MovieWriterStartTest, TheBitRateFollowsTheMeasuredFrameRate) {
    struct Case {
        const char* name;
        std::pair<int, int> formatRate;
        double measured;
        double factor;
    };
    const Case cases[] = {
        {"a 60 fps format, nothing measured yet", {60, 1}, 0, 1.0},
        {"a 30 fps format measured at 59.94", {30, 1}, 59.94, 1.3},
    };
    test::PacedCaptureSource source(*model_, 640, 360, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model_->setActiveVideoFrameRate(c.formatRate);
        model_->frameAnalyzer().storeFramesPerSecond(c.measured);
        ASSERT_EQ(model_->frameAnalyzer().framesPerSecond(), c.measured);
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; }));
        const auto writer = model_->movieWriter();
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->settings().frameRateNumerator, c.formatRate.first);
        EXPECT_EQ(writer->settings().frameRateDenominator, c.formatRate.second);
        // High quality: half of 640 x 360's share (a quarter) of 720p's 8 Mbit/s.
        EXPECT_EQ(writer->settings().averageBitRate, static_cast<std::int64_t>(1000000 * c.factor));
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }, 30s));
    }
}

// The encoder refuses the audio: the file this start made goes, the button
// returns to stopped with one event, and nothing runs.
TEST_F(MovieWriterStartTest, AWriterThatCannotStartLeavesNoFileAndOneEvent) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    // AAC has no 1 kHz rate.
    const auto odd = test::TestCaptureSource::audio(100, 2, 1000, hostClockNow(), 100, 0);
    videoCaptureQueue()->async([&model = *model_, odd] { model.processAudioBuffer(odd); });
    ASSERT_TRUE(test::spinUntil([&] {
        const auto audio = model_->intake().audioInput();
        return model_->intake().hasCompositedFrame() && audio && audio->sampleRate == 1000;
    }));
    std::vector<RecordButtonState> states;
    QObject::connect(model_.get(), &RecordingModel::recordButtonStateChanged,
                     [&] { states.push_back(model_->recordButtonState()); });
    model_->toggleRecording(RecordActionSource::midiActions);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].kind, RecordingEvent::Kind::recordingStartFailed);
    EXPECT_EQ(events_[0].source, RecordActionSource::midiActions);
    EXPECT_EQ(states, (std::vector{RecordButtonState::starting, RecordButtonState::stopped}));
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_EQ(model_->movieWriter(), nullptr);
    EXPECT_TRUE(files().isEmpty()) << files().join(',').toStdString();
}

// What follows a running recording enters the recording state in a fixed
// order: the state record, the screen, the status output, the started
// event with its context, the dimmed screen, and last the button; the stop
// brings the screen back before anything else changes.
TEST_F(MovieWriterStartTest, TheRecordingStateIsEnteredInItsOrder) {
    Recording recording;
    recording.dimDisplay = true;
    model_->setRecordingSettings(recording);
    std::vector<std::string> steps;
    QObject::connect(model_.get(), &RecordingModel::stateChanged, [&] {
        if (model_->stateSnapshot().recording) steps.push_back("state");
    });
    QObject::connect(&model_->view(), &RecordingViewModel::recordingChanged, [&] {
        if (model_->view().recording()) steps.push_back("screen");
    });
    model_->writerStart().setRecordingStatusOutput([&](bool on) { steps.push_back(on ? "status on" : "status off"); });
    QObject::connect(model_.get(), &RecordingModel::recordingEventReported, [&](const RecordingEvent& event) {
        if (event.kind == RecordingEvent::Kind::recordingStarted) steps.push_back("event");
    });
    QObject::connect(&model_->view(), &RecordingViewModel::displayDimmedChanged,
                     [&] { steps.push_back(model_->view().displayDimmed() ? "dimmed" : "undimmed"); });
    QObject::connect(model_.get(), &RecordingModel::recordButtonStateChanged, [&] {
        if (model_->recordButtonState() == RecordButtonState::started) steps.push_back("started");
    });
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    const MediaTime frame{1001, 30000};
    model_->screenMirror().setActiveVideoCaptureFrameRate(FrameRate{{frame, frame, std::nullopt}, frame, frame});
    const QString path = record(200ms);
    ASSERT_FALSE(path.isEmpty());
    // The stop brings the screen back first, before the file is finished.
    EXPECT_EQ(steps, (std::vector<std::string>{"state", "screen", "status on", "event", "dimmed", "started",
                                               "undimmed", "status off"}));
    EXPECT_FALSE(model_->view().displayDimmed());
    const auto started = std::find_if(events_.begin(), events_.end(), [](const RecordingEvent& event) {
        return event.kind == RecordingEvent::Kind::recordingStarted;
    });
    ASSERT_NE(started, events_.end());
    EXPECT_EQ(started->context.resolution, QStringLiteral("160 x 120"));
    EXPECT_EQ(started->context.frameRate, QStringLiteral("29.97 fps"));
    EXPECT_EQ(started->context.composition, QStringLiteral("none"));
    EXPECT_EQ(started->context.videoDevice, QStringLiteral("unknown"));
    EXPECT_EQ(started->context.audioDevice, QStringLiteral("unknown"));
}

// The encoders take a good part of a second to open: the capture side
// feeds the writer while they do, so a take starts with its first frames,
// not with those that came after the start was done.
TEST_F(MovieWriterStartTest, TheCaptureSideFeedsTheWriterWhileItsEncodersOpen) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    std::shared_ptr<MovieWriter> fedAtStart;
    std::optional<MovieWriterAppendError> frameDuringStart = MovieWriterAppendError::invalidMediaType;
    model_->writerStart().setRecordingStatusOutput([&](bool on) {
        if (!on) return;
        // Still inside the start: what a frame arriving now reaches.
        fedAtStart = model_->intake().movieWriter();
        const auto frame = test::TestCaptureSource::frame(160, 120, PixelFormat::nv12, {20, 128, 128});
        if (fedAtStart) frameDuringStart = fedAtStart->appendVideo(frame, hostClockNow());
    });
    const QString path = record(300ms);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_NE(fedAtStart, nullptr);
    EXPECT_EQ(frameDuringStart, std::nullopt);
    EXPECT_GT(fedAtStart->writtenVideoFrames(), 0);
    // The stop let go of it.
    EXPECT_EQ(model_->intake().movieWriter(), nullptr);
}

// A frame the recorder refuses is logged with the recorder's text, once for
// each change of error, however many good frames come between; a new
// writer starts without the last error.
TEST_F(MovieWriterStartTest, TheRecordersErrorsAreLoggedOncePerChangeWithItsTexts) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
    const std::string prefix = "Appending a video sample buffer failed due to error ";
    const std::string invalid = prefix + "Buffers must have a valid PTS.";
    const std::string earlier = prefix + "Buffers must have a PTS later than the previous buffers.";
    const std::size_t before = test::appLines().size();
    const auto lines = [&](const std::string& text) { return test::appLinesSince(before, text).size(); };
    const auto inject = [&](std::optional<double> secondsAgo) {
        const auto frame = test::TestCaptureSource::frame(160, 120, PixelFormat::nv12, {20, 128, 128});
        const MediaTime time = secondsAgo ? test::TestCaptureSource::at(hostClockNow().value, -*secondsAgo) : MediaTime{};
        videoCaptureQueue()->async([&model = *model_, frame, time] { model.processVideoFrame(frame, time); });
        // Good frames of the camera come between.
        test::spinFor(120ms);
        videoCaptureQueue()->sync([] {});
    };
    const auto start = [&] {
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; }));
        ASSERT_TRUE(test::spinUntil([&] { return model_->intake().movieWriter() != nullptr; }));
        test::spinFor(300ms);
    };
    const auto stop = [&] {
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }, 30s));
    };
    start();
    for (int i = 0; i < 3; ++i) inject(std::nullopt);
    EXPECT_EQ(lines(invalid), 1u);
    EXPECT_EQ(model_->intake().recorderError(), MovieWriterAppendError::invalidPresentationTimestamp);
    inject(0.1);
    inject(0.1);
    EXPECT_EQ(lines(earlier), 1u);
    EXPECT_EQ(model_->intake().recorderError(), MovieWriterAppendError::nonIncreasingPresentationTimestamp);
    inject(std::nullopt);
    EXPECT_EQ(lines(invalid), 2u);
    stop();
    // The last error stays until the next writer is installed.
    EXPECT_EQ(model_->intake().recorderError(), MovieWriterAppendError::invalidPresentationTimestamp);
    start();
    EXPECT_EQ(model_->intake().recorderError(), std::nullopt);
    inject(std::nullopt);
    EXPECT_EQ(lines(invalid), 3u);
    stop();
}

} // namespace
} // namespace kestrin
