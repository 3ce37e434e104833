// A recording through the camera and sound-server source: the synthetic
// camera and a test sound-server input, into a file ffprobe reads.
#include "models/capture/AVFModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingFrameAnalyzer.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/recording/Storage.h"

#include "foundation/EventStore.h"
#include "foundation/SerialQueue.h"
#include "platform/SyntheticCamera.h"
#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/TestSoundServer.h"

#include <brellow/CaptureDevices.h>
#include <brellow/CaptureSession.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class AVFRecordingEndToEndTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        setenv(SyntheticCamera::environmentVariable, "testsrc2=size=640x360:rate=30,format=nv12", 1);
    }
    void TearDown() override {
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }
};

TEST_F(AVFRecordingEndToEndTest, AStartAndStopThroughTheSourceWritesAFileWithPictureAndSound) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    RecordingModel model;
    auto engine = std::make_shared<CaptureSourceEngine>(model);
    AVFModel::Environment environment;
    environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = std::make_shared<SoundServerDeviceRates>();
    environment.captureQueue = videoCaptureQueue();
    auto source = AVFModel::make(std::move(environment));
    engine->setSource(source);
    source->setRecordingModel(engine);
    engine->setVideoFormat({{640, 360}, std::nullopt});
    // Chosen before the first refresh, so that the refresh applies it.
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, "kestrin_48k_1ch", false, {}});
    source->start();
    // The refresh finds it and applies it from the main loop.
    ASSERT_TRUE(test::spinUntil([&] { return source->hasActiveAudioDevice(); }, 2s));

    // The tone flows while the recording runs; the fifo paces the writer.
    std::thread feeder([] {
        test::TestSoundServer::feed("kestrin_48k_1ch", test::TestSoundServer::tone(2, 1, 48000, 3.0, {0.5}));
    });
    const bool ready =
        test::spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }, 5s);
    QString path;
    if (ready) {
        model.toggleRecording(RecordActionSource::user);
        if (test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; })) {
            test::spinFor(1500ms);
            model.toggleRecording(RecordActionSource::user);
            if (test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s))
                path = model.lastRecordingPath();
        }
    }
    feeder.join();
    source->stop();
    source->deselectVideoDevice();
    source->deselectAudioDevice();
    videoCaptureQueue()->sync([] {});
    ASSERT_TRUE(ready) << "no picture or no sound reached the engine";
    ASSERT_FALSE(path.isEmpty());

    const auto result = test::runProgram({"ffprobe", "-v", "error", "-show_streams", "-of", "json", path.toStdString()}, 60s);
    ASSERT_EQ(result.exitCode, 0) << "ffprobe cannot read " << path.toStdString();
    const auto info = nlohmann::json::parse(result.output, nullptr, false);
    ASSERT_TRUE(info.contains("streams"));
    bool video = false, audio = false;
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") == "video") {
            video = true;
            EXPECT_EQ(s.value("width", 0), 640);
            EXPECT_EQ(s.value("height", 0), 360);
        }
        if (s.value("codec_type", "") == "audio") {
            audio = true;
            EXPECT_EQ(s.value("sample_rate", ""), "48000");
        }
    }
    EXPECT_TRUE(video);
    EXPECT_TRUE(audio);
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

std::vector<double> packetTimes(const QString& path, const char* streams) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", streams, "-show_entries",
                                          "packet=pts_time", "-of", "csv=p=0", path.toStdString()});
    std::vector<double> times;
    for (const auto& line : QByteArray::fromStdString(result.output).split('\n')) {
        if (!line.trimmed().isEmpty()) times.push_back(line.trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

struct Tracks {
    std::optional<double> video;
    std::optional<double> audio;
    std::optional<double> audioStart;
};

Tracks tracks(const QString& path) {
    const auto result =
        test::runProgram({"ffprobe", "-v", "error", "-show_streams", "-of", "json", path.toStdString()}, 60s);
    const auto info = nlohmann::json::parse(result.output, nullptr, false);
    Tracks found;
    if (!info.is_object() || !info.contains("streams")) return found;
    const auto seconds = [](const nlohmann::json& s, const char* key) {
        return QByteArray::fromStdString(s.value(key, "0")).toDouble();
    };
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") == "video") found.video = seconds(s, "duration");
        if (s.value("codec_type", "") == "audio") {
            found.audio = seconds(s, "duration");
            found.audioStart = seconds(s, "start_time");
        }
    }
    return found;
}

// The synthetic camera at 720p and a pipe source of the test's own, fed on a
// clock of the test's own: how the source delivers (in step with the clock,
// in bursts, faster than it, with a stall) is the feeder's choice. The sound
// is a count, one step a sample, so that a sample lost or written twice shows
// in the movie.
class PipeSourceRecordingTest : public AVFRecordingEndToEndTest {
protected:
    static constexpr int rate = 48000;
    // 720p opens the encoder slowly enough to show frames lost at the start;
    // the checked builds encode far slower and take a smaller picture.
    static constexpr int width = test::checkedBuild ? 640 : 1280;
    static constexpr int height = test::checkedBuild ? 360 : 720;

    void SetUp() override {
        AVFRecordingEndToEndTest::SetUp();
        const std::string graph = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                  ":rate=30,format=nv12";
        setenv(SyntheticCamera::environmentVariable, graph.c_str(), 1);
    }

    // The capture session the source records through: the system's devices.
    std::function<std::shared_ptr<brellow::CaptureSession>()> makeCamera = [] {
        return std::make_shared<brellow::CaptureSession>();
    };

    struct Feed {
        std::chrono::milliseconds chunk;  // sound written at once
        std::chrono::milliseconds period; // how often
        // Sound waiting in the fifo when the stream connects, read at once.
        std::chrono::milliseconds backlog{0};
        // After stallAfter of feeding, nothing is written for stall; then
        // what is owed is written at once and the feed goes on in step.
        std::chrono::milliseconds stallAfter{0};
        std::chrono::milliseconds stall{0};
    };

    // The sample the feed writes at frame f: never zero, so silence the
    // writer puts in a gap shows apart from the sound.
    static std::int16_t counted(std::int64_t frame) { return static_cast<std::int16_t>(1 + frame % 32000); }

    // Records for the given time; startBeforeSound starts as soon as the
    // picture is there, before the feeder writes anything. The file's path,
    // empty when a step did not come.
    QString record(Feed feed, std::chrono::milliseconds length, bool startBeforeSound,
                   const std::function<void(RecordingModel&)>& whileRecording = {},
                   RecordingAudioCodec codec = RecordingAudioCodec::aac) {
        test::OwnPipeSource own("kestrin_recorded", "s16le", rate, 1);
        if (!own.loaded()) return {};
        const std::string source = own.name();
        RecordingModel model;
        Recording recording;
        recording.audioCodec = codec;
        model.setRecordingSettings(recording);
        auto engine = std::make_shared<CaptureSourceEngine>(model);
        AVFModel::Environment environment;
        environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
        environment.makeCamera = makeCamera;
        environment.rates = std::make_shared<SoundServerDeviceRates>();
        environment.captureQueue = videoCaptureQueue();
        auto capture = AVFModel::make(std::move(environment));
        engine->setSource(capture);
        capture->setRecordingModel(engine);
        engine->setVideoFormat({{width, height}, std::nullopt});
        engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, QString::fromStdString(source), false, {}});
        const int fd = ::open(test::TestSoundServer::fifo(source).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return {};
        std::int64_t frame = 0;
        const auto write = [&](std::chrono::milliseconds sound) {
            std::vector<std::int16_t> samples(static_cast<std::size_t>(sound.count() * rate / 1000));
            for (auto& s : samples) s = counted(frame++);
            return ::write(fd, samples.data(), samples.size() * sizeof(std::int16_t)) >= 0;
        };
        // Nothing reads the fifo until a stream records from the source.
        if (feed.backlog.count() > 0) write(feed.backlog);
        capture->start();
        QString path;
        std::atomic<bool> feeding{false};
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            while (!feeding && !stop) std::this_thread::sleep_for(1ms);
            const auto began = std::chrono::steady_clock::now();
            auto next = began;
            bool stalled = false;
            while (!stop) {
                if (!stalled && feed.stall.count() > 0 && next - began >= feed.stallAfter) {
                    stalled = true;
                    std::this_thread::sleep_for(feed.stall);
                    if (!write(std::chrono::duration_cast<std::chrono::milliseconds>(feed.stall))) break;
                    next += feed.stall;
                }
                if (!write(feed.chunk)) break;
                next += feed.period;
                std::this_thread::sleep_until(next);
            }
        });
        const auto run = [&] {
            if (!test::spinUntil([&] { return capture->hasActiveAudioDevice(); }, 2s)) return;
            if (!test::spinUntil([&] { return model.intake().hasCompositedFrame(); }, 5s)) return;
            if (startBeforeSound) {
                if (model.intake().audioInput()) return; // the sound came first: nothing to test
                model.toggleRecording(RecordActionSource::user);
                feeding = true;
            } else {
                feeding = true;
                if (!test::spinUntil([&] { return model.intake().audioInput().has_value(); }, 5s)) return;
                // A second of sound before the start, as on a running show.
                test::spinFor(1s);
                model.toggleRecording(RecordActionSource::user);
            }
            if (!test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; })) return;
            test::spinFor(length);
            if (whileRecording) whileRecording(model);
            model.toggleRecording(RecordActionSource::user);
            if (test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s))
                path = model.lastRecordingPath();
        };
        run();
        stop = true;
        feeding = true;
        feeder.join();
        ::close(fd);
        capture->stop();
        capture->deselectVideoDevice();
        capture->deselectAudioDevice();
        videoCaptureQueue()->sync([] {});
        return path;
    }
};

constexpr double kFrame = 1.0 / 30;
// How far the two tracks' ends may part: one frame; the checked builds may
// drop the last frames or sound for want of speed.
constexpr double kEndsApart = test::checkedBuild ? 0.5 : kFrame;

// The frames that come while the encoders open are kept, and the sound's
// encoder delay moves no track: the second frame follows the first (at the
// start) by at most two frame times. Sound in step with the clock ends with the picture.
TEST_F(PipeSourceRecordingTest, AMovieHasNoGapAfterItsFirstFrameAndItsTracksEndTogether) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    const QString path = record({10ms, 10ms}, 2s, false);
    ASSERT_FALSE(path.isEmpty());
    const auto times = packetTimes(path, "v");
    // Two seconds hold 60 frames; the checked builds keep as many as a loaded
    // machine lets their encoder take, and the gap is about the first two.
    ASSERT_GE(times.size(), test::checkedBuild ? 2u : 30u);
    // The first frame, captured within a frame of the start, stands at the
    // start until the one after it.
    EXPECT_EQ(times[0], 0.0);
    EXPECT_LE(times[1] - times[0], 2 * kFrame + 0.002);
    // The checked builds encode far slower and may drop frames on the way.
    if (!test::checkedBuild) {
        for (std::size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], kFrame, 0.002) << i;
    }
    const auto found = tracks(path);
    ASSERT_TRUE(found.video && found.audio);
    EXPECT_NEAR(*found.audio, *found.video, kEndsApart);
}

// The sound device delivers its first buffer a while after the picture: a
// recording started in between has its audio track, from its start.
TEST_F(PipeSourceRecordingTest, ARecordingStartedBeforeTheFirstSoundHasAudioFromItsStart) {
    // The checked builds start so slowly that the sound server's first buffer
    // comes before the recording can be started.
    if (test::checkedBuild) GTEST_SKIP() << "the start cannot come before the first sound here";
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    const QString path = record({10ms, 10ms}, 2s, true);
    ASSERT_FALSE(path.isEmpty());
    const auto found = tracks(path);
    ASSERT_TRUE(found.video);
    ASSERT_TRUE(found.audio) << "no audio track";
    EXPECT_NEAR(*found.audioStart, 0.0, 0.001);
    EXPECT_NEAR(*found.audio, *found.video, kEndsApart);
}

// Sound that comes in bursts, or faster than the clock, is placed by its
// capture time: the track never runs longer than the picture.
TEST_F(PipeSourceRecordingTest, ABurstySourceNeverLengthensTheTrack) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    struct Case {
        const char* name;
        Feed feed;
    };
    const Case cases[] = {
        {"a second at a time", {1000ms, 1000ms}},
        {"twice as fast as the clock", {20ms, 10ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = record(c.feed, 3s, false);
        ASSERT_FALSE(path.isEmpty());
        const auto found = tracks(path);
        ASSERT_TRUE(found.video && found.audio);
        EXPECT_LE(*found.audio, *found.video + kEndsApart);
        EXPECT_NEAR(*found.audioStart, 0.0, 0.001);
    }
}

// What a movie's sound track holds of the counted feed.
struct CountedSound {
    std::size_t samples = 0;
    std::size_t lead = 0;    // silence before the first sound
    std::size_t silent = 0;  // silence between the first sound and the last
    std::size_t breaks = 0;  // places where the count jumps: sound lost or written twice
};

CountedSound countedSound(const QString& path, std::int16_t (*counted)(std::int64_t)) {
    const auto raw = test::runProgram({"ffmpeg", "-v", "error", "-i", path.toStdString(), "-map", "0:a:0", "-f",
                                       "s16le", "-ac", "1", "-"},
                                      60s)
                         .output;
    std::vector<std::int16_t> samples(raw.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(std::int16_t));
    CountedSound found;
    found.samples = samples.size();
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
    if (first == samples.end()) return found;
    found.lead = static_cast<std::size_t>(first - samples.begin());
    std::optional<std::int16_t> previous;
    for (auto it = first; it != last.base(); ++it) {
        if (*it == 0) {
            ++found.silent;
            continue;
        }
        // Value v is written at frame v - 1, so the next one is counted(v); the
        // count goes on across a gap of silence only when nothing was lost in it.
        if (previous && *it != counted(*previous)) ++found.breaks;
        previous = *it;
    }
    return found;
}

// However large the blocks the source delivers, and through a burst when the
// stream connects or a stall, every sample is written once, in order, without
// silence between, and the sound lasts as long as the picture.
TEST_F(PipeSourceRecordingTest, EverySampleIsWrittenOnceWhateverTheSourcesBlocks) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    struct Case {
        const char* name;
        Feed feed;
    };
    const Case cases[] = {
        {"10 ms blocks", {10ms, 10ms}},
        {"50 ms blocks", {50ms, 50ms}},
        {"100 ms blocks", {100ms, 100ms}},
        {"250 ms blocks", {250ms, 250ms}},
        {"half a second waiting when the stream connects, then 100 ms blocks", {100ms, 100ms, 500ms}},
        {"a stall of 300 ms", {10ms, 10ms, 0ms, 1500ms, 300ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = record(c.feed, 3s, false, {}, RecordingAudioCodec::linearPCM);
        ASSERT_FALSE(path.isEmpty());
        const auto found = tracks(path);
        ASSERT_TRUE(found.video && found.audio);
        const double block = std::chrono::duration<double>(c.feed.chunk).count();
        EXPECT_NEAR(*found.audio, *found.video, block + kEndsApart);
        const auto sound = countedSound(path, &PipeSourceRecordingTest::counted);
        ASSERT_GT(sound.samples, 0u);
        EXPECT_LE(sound.lead, static_cast<std::size_t>(block * rate));
        EXPECT_EQ(sound.silent, 0u) << 100.0 * double(sound.silent) / double(sound.samples) << " % silent";
        // A checked build on a loaded machine may read slower than the sound
        // server's buffer fills, and the server drops what it cannot hold: a
        // break in the count that the default tree's run never has.
        if (!test::checkedBuild) {
            EXPECT_EQ(sound.breaks, 0u);
        }
    }
}

// The support log's health line, while a recording runs, names the rate,
// the picture and the devices being recorded.
TEST_F(PipeSourceRecordingTest, TheHealthLineNamesWhatIsRecording) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    std::optional<std::string> line;
    std::string camera, microphone, resolution;
    const QString path = record({10ms, 10ms}, 1s, false, [&](RecordingModel& model) {
        auto storage = Storage::make();
        storage->setRecordingModel(&model);
        // The model's start runs the analyzer in the application; this rig feeds the model without it.
        model.frameAnalyzer().start();
        if (!test::spinUntil([&] { return model.frameAnalyzer().framesPerSecond() > 0; }, 5s)) return;
        if (const auto& video = model.view().activeVideoCaptureDevice()) camera = video->name.toStdString();
        if (const auto& audio = model.view().activeAudioCaptureDevice()) microphone = audio->name.toStdString();
        resolution = Resolution::displayName(width, height).toStdString();
        storage->logHealth();
        for (const auto& l : test::appLines())
            if (l.find("[Recording] Health: ") != std::string::npos) line = l;
    });
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(line) << "no health line";
    ASSERT_FALSE(camera.empty());
    ASSERT_FALSE(microphone.empty());
    EXPECT_EQ(line->find("Health: 0.00 fps"), std::string::npos) << *line;
    EXPECT_NE(line->find(" fps, " + resolution + ", video: " + camera + ", audio: " + microphone + ", memory: "),
              std::string::npos)
        << *line;
    EXPECT_NE(line->find(", recording: yes"), std::string::npos) << *line;
}

// The system's camera and sound source, either of which the test can make
// fail while it delivers, as a camera's stream or the sound server's stream
// does when it breaks: nothing more comes, and the end is told with its error.
class BreakableDevices : public brellow::DeviceProvider {
public:
    const brellow::DeviceDiscoveryBackend& discovery() const override { return system_->discovery(); }
    std::variant<std::shared_ptr<brellow::VideoDevice>, std::string>
    openVideo(const brellow::CaptureDeviceInfo& info) override {
        auto opened = system_->openVideo(info);
        if (const auto* device = std::get_if<std::shared_ptr<brellow::VideoDevice>>(&opened)) {
            auto camera = std::make_shared<Camera>(*device);
            std::lock_guard guard(lock_);
            camera_ = camera;
            return std::shared_ptr<brellow::VideoDevice>(camera);
        }
        return opened;
    }
    std::variant<std::shared_ptr<brellow::AudioDevice>, std::string>
    openAudio(const brellow::CaptureDeviceInfo& info) override {
        auto opened = system_->openAudio(info);
        if (const auto* device = std::get_if<std::shared_ptr<brellow::AudioDevice>>(&opened)) {
            auto sound = std::make_shared<Sound>(*device);
            std::lock_guard guard(lock_);
            sound_ = sound;
            return std::shared_ptr<brellow::AudioDevice>(sound);
        }
        return opened;
    }
    // False when that device is not delivering.
    bool breakCamera(const std::string& error) {
        std::shared_ptr<Camera> camera;
        {
            std::lock_guard guard(lock_);
            camera = camera_.lock();
        }
        return camera && camera->fail(error);
    }
    bool breakSound(const std::string& error) {
        std::shared_ptr<Sound> sound;
        {
            std::lock_guard guard(lock_);
            sound = sound_.lock();
        }
        return sound && sound->fail(error);
    }

private:
    class Camera : public brellow::VideoDevice {
    public:
        explicit Camera(std::shared_ptr<brellow::VideoDevice> device) : device_(std::move(device)) {}
        brellow::CaptureDeviceInfo info() const override { return device_->info(); }
        std::vector<brellow::CaptureVideoFormat> formats() const override { return device_->formats(); }
        std::optional<brellow::CaptureVideoFormat> activeFormat() const override { return device_->activeFormat(); }
        std::optional<std::string> lockForConfiguration() override { return device_->lockForConfiguration(); }
        void unlockForConfiguration() override { device_->unlockForConfiguration(); }
        void setActiveFormat(const brellow::CaptureVideoFormat& format) override { device_->setActiveFormat(format); }
        std::optional<brellow::FrameDuration> frameDuration() const override { return device_->frameDuration(); }
        void setFrameDuration(brellow::FrameDuration duration) override { device_->setFrameDuration(duration); }
        std::optional<std::string> startDelivery(std::function<void(brellow::VideoSampleRef)> onSample,
                                                 std::function<void(const brellow::DeliveryEnd&)> onEnd) override {
            {
                std::lock_guard guard(lock_);
                onEnd_ = std::move(onEnd);
            }
            return device_->startDelivery(
                [this, onSample = std::move(onSample)](brellow::VideoSampleRef sample) {
                    if (!failed_) onSample(std::move(sample));
                },
                [this](const brellow::DeliveryEnd& end) { end_(end); });
        }
        void stopDelivery() override {
            device_->stopDelivery();
            std::lock_guard guard(lock_);
            onEnd_ = {};
        }
        bool fail(const std::string& error) {
            failed_ = true;
            return end_({false, error});
        }

    private:
        bool end_(const brellow::DeliveryEnd& end) {
            std::function<void(const brellow::DeliveryEnd&)> onEnd;
            {
                std::lock_guard guard(lock_);
                onEnd = std::exchange(onEnd_, {});
            }
            if (onEnd) onEnd(end);
            return bool(onEnd);
        }
        std::shared_ptr<brellow::VideoDevice> device_;
        std::mutex lock_;
        std::function<void(const brellow::DeliveryEnd&)> onEnd_;
        std::atomic<bool> failed_{false};
    };
    class Sound : public brellow::AudioDevice {
    public:
        explicit Sound(std::shared_ptr<brellow::AudioDevice> device) : device_(std::move(device)) {}
        brellow::CaptureDeviceInfo info() const override { return device_->info(); }
        std::optional<brellow::AudioStreamDescription> format() const override { return device_->format(); }
        bool setDeliveryFormat(const brellow::CaptureAudioFormat& format) override {
            return device_->setDeliveryFormat(format);
        }
        std::optional<std::string> startDelivery(std::function<void(brellow::AudioSampleRef)> onSample,
                                                 std::function<void(const std::string&)> onError) override {
            {
                std::lock_guard guard(lock_);
                onError_ = onError;
            }
            return device_->startDelivery(
                [this, onSample = std::move(onSample)](brellow::AudioSampleRef sample) {
                    if (!failed_) onSample(std::move(sample));
                },
                std::move(onError));
        }
        void stopDelivery() override {
            device_->stopDelivery();
            std::lock_guard guard(lock_);
            onError_ = {};
        }
        bool fail(const std::string& error) {
            failed_ = true;
            std::function<void(const std::string&)> onError;
            {
                std::lock_guard guard(lock_);
                onError = std::exchange(onError_, {});
            }
            if (onError) onError(error);
            return bool(onError);
        }

    private:
        std::shared_ptr<brellow::AudioDevice> device_;
        std::mutex lock_;
        std::function<void(const std::string&)> onError_;
        std::atomic<bool> failed_{false};
    };

    std::shared_ptr<brellow::DeviceProvider> system_ = brellow::systemDeviceProvider();
    std::mutex lock_;
    std::weak_ptr<Camera> camera_;
    std::weak_ptr<Sound> sound_;
};

// A camera or sound source that fails while recording is logged and reaches
// the event list, and the recording goes on until the operator stops it.
TEST_F(PipeSourceRecordingTest, ASourceFailingWhileRecordingIsToldAndTheRecordingGoesOn) {
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    struct Case {
        const char* name;
        bool camera;
        std::string error;
    };
    const Case cases[] = {
        {"camera", true, "the camera's stream stopped (EIO)"},
        {"sound", false, "the sound server's stream failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto devices = std::make_shared<BreakableDevices>();
        makeCamera = [devices] { return std::make_shared<brellow::CaptureSession>(devices); };
        EventStore store;
        EventStore::install(&store);
        const auto before = test::appLines().size();
        bool broke = false;
        std::optional<AppEvent> told;
        bool recordingAfter = false;
        const QString path = record({10ms, 10ms}, 500ms, false, [&](RecordingModel& model) {
            broke = c.camera ? devices->breakCamera(c.error) : devices->breakSound(c.error);
            if (!broke) return;
            test::spinUntil([&] {
                for (const auto& event : store.events())
                    if (event.message.key == "EVENT_MESSAGE_CAPTURE_RUNTIME_ERROR") told = event;
                return told.has_value();
            }, 5s);
            // Time for a stop, had the error asked for one.
            test::spinFor(500ms);
            recordingAfter = model.recordButtonState() == RecordButtonState::started;
        });
        EventStore::install(nullptr);
        ASSERT_TRUE(broke) << "the device was not delivering";
        ASSERT_TRUE(told) << "no event";
        EXPECT_EQ(told->severity, AppEventSeverity::error);
        EXPECT_EQ(told->category, AppEventCategory::capture);
        EXPECT_NE(told->message.resolvedEnglish().indexOf(QString::fromStdString(c.error)), -1)
            << told->message.resolvedEnglish().toStdString();
        EXPECT_EQ(test::appLinesSince(before, "[Recording] Capture session runtime error: " + c.error).size(), 1u);
        EXPECT_TRUE(recordingAfter);
        EXPECT_FALSE(path.isEmpty()) << "the recording did not finish as the operator stopped it";
    }
}

} // namespace
} // namespace kestrin
