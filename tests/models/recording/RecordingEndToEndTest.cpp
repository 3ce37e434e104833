// The engine with the synthetic camera: real lavfi frames paced on the host
// clock, real encoders, and ffprobe reading what was written.
#include "models/capture/SyntheticCameraCapture.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "support/CheckedBuild.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/TestCaptureSource.h"
#include "support/LogLines.h"
#include "support/SmallDisk.h"
#include "foundation/EventStore.h"
#include "foundation/QueueLabels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <fstream>
#include <thread>

extern char** environ;

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace recording_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::TestCaptureSource;

constexpr const char* kGraph = "testsrc2=size=640x360:rate=30";

// The camera and a paced stereo tone, both into the model's intake.
class LiveInputs {
public:
    LiveInputs(RecordingModel& model, const std::string& graph, int channels = 2)
        : model_(model), camera_(graph), channels_(channels) {
        started_ = !camera_.start([&model](VideoSampleBufferRef sample) {
            videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
        });
        audio_ = std::thread([this] { runAudio(); });
    }
    ~LiveInputs() {
        stop_ = true;
        audio_.join();
        camera_.stop();
        videoCaptureQueue()->sync([] {});
    }
    bool started() const { return started_; }

private:
    void runAudio() {
        std::int64_t sample = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            const auto buffer = TestCaptureSource::audio(480, channels_, 48000, hostClockNow(), 440, sample);
            sample += 480;
            videoCaptureQueue()->async([&model = model_, buffer] { model.processAudioBuffer(buffer); });
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
    }

    RecordingModel& model_;
    SyntheticCameraCapture camera_;
    const int channels_;
    bool started_ = false;
    std::atomic<bool> stop_{false};
    std::thread audio_;
};

nlohmann::json probe(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format",
                                          "-of", "json", path.toStdString()},
                                         60s);
    if (result.exitCode != 0) return {};
    return nlohmann::json::parse(result.output, nullptr, false);
}

std::vector<double> videoPacketTimes(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                          "packet=pts_time", "-of", "csv=p=0", path.toStdString()});
    std::vector<double> times;
    for (const auto& line : QByteArray::fromStdString(result.output).split('\n')) {
        if (!line.trimmed().isEmpty()) times.push_back(line.trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

const nlohmann::json* stream(const nlohmann::json& info, const char* type) {
    if (!info.contains("streams")) return nullptr;
    for (const auto& s : info["streams"]) {
        if (s.value("codec_type", "") == type) return &s;
    }
    return nullptr;
}

class RecordingEndToEndTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
    }
    void TearDown() override {
        DesktopHomeTest::TearDown();
    }

    // Records for the given time and answers the file; frames the engine
    // dropped on the way (a loaded machine) are counted into dropped.
    // stopped tells that the recording started and stopped, whatever it left.
    QString record(RecordingModel& model, std::chrono::milliseconds length, std::int64_t* dropped = nullptr,
                   bool* stopped = nullptr) {
        // Both the picture and the sound are there before the start, as on a running show.
        if (!test::spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); })) {
            return {};
        }
        model.toggleRecording(RecordActionSource::user);
        if (!test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; })) return {};
        const auto writer = model.movieWriter();
        const std::int64_t intakeDropsBefore = model.intake().droppedFrames();
        test::spinFor(length);
        model.toggleRecording(RecordActionSource::user);
        const std::int64_t intakeDrops = model.intake().droppedFrames() - intakeDropsBefore;
        if (!test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s)) return {};
        if (dropped) *dropped = intakeDrops + (writer ? writer->droppedVideoFrames() : 0);
        if (stopped) *stopped = true;
        return model.lastRecordingPath();
    }

};

TEST_F(RecordingEndToEndTest, EachCodecAndAudioFormatReadsBackAsRecorded) {
    struct Case {
        const char* name;
        RecordingVideoCodec video;
        RecordingAudioCodec audio;
        const char* videoCodec;
        const char* tag;
        const char* audioCodec;
        // How the finished file's sound is logged: its format's four characters.
        const char* loggedFormat;
    };
    const Case cases[] = {
        {"H.264 and AAC", RecordingVideoCodec::h264, RecordingAudioCodec::aac, "h264", "avc1", "aac",
         "Recorded file audio format: codec aac , 2 channels, 48000.0 Hz, channel layout "},
        {"HEVC and PCM", RecordingVideoCodec::hevc, RecordingAudioCodec::linearPCM, "hevc", "hvc1", "pcm_s16le",
         "Recorded file audio format: codec lpcm, 2 channels, 48000.0 Hz, channel layout "},
        {"ProRes and AAC", RecordingVideoCodec::proRes422, RecordingAudioCodec::aac, "prores", "apcn", "aac",
         "Recorded file audio format: codec aac , 2 channels, 48000.0 Hz, channel layout "},
        {"ProRes LT and PCM", RecordingVideoCodec::proRes422LT, RecordingAudioCodec::linearPCM, "prores", "apcs",
         "pcm_s16le", "Recorded file audio format: codec lpcm, 2 channels, 48000.0 Hz, channel layout "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingModel model;
        model.setActiveVideoFrameRate(std::pair{30, 1});
        Recording settings;
        settings.videoCodec = c.video;
        settings.audioCodec = c.audio;
        model.setRecordingSettings(settings);
        LiveInputs inputs(model, kGraph);
        ASSERT_TRUE(inputs.started());
        std::int64_t dropped = 0;
        bool stopped = false;
        const std::size_t linesBefore = test::appLines().size();
        const QString path = record(model, 2s, &dropped, &stopped);
        ASSERT_TRUE(stopped);
        // A checked build's encoder, on a loaded machine, may not finish one
        // frame of a two-second take before the stop's deadline: no movie is
        // left then, which is what an empty take must leave.
        if (path.isEmpty() && test::checkedBuild) continue;
        ASSERT_FALSE(path.isEmpty());
        const auto writer = model.movieWriter();
        EXPECT_EQ(writer, nullptr);

        const auto info = probe(path);
        const auto* video = stream(info, "video");
        const auto* audio = stream(info, "audio");
        ASSERT_TRUE(video && audio);
        EXPECT_EQ((*video)["codec_name"], c.videoCodec);
        EXPECT_EQ((*video)["codec_tag_string"], c.tag);
        EXPECT_EQ((*video)["width"], 640);
        EXPECT_EQ((*video)["height"], 360);
        EXPECT_EQ((*video)["r_frame_rate"], "30/1");
        const int frames = QByteArray::fromStdString((*video)["nb_read_frames"].get<std::string>()).toInt();
        // The frames sit on the camera's time line: after the first frame at
        // the start, each stands a whole number of frame times after the
        // second captured one (a dropped frame leaves its time empty), no two
        // share a time, every packet decodes, and the track lasts at least
        // until the last.
        const auto times = videoPacketTimes(path);
        // A checked build on a loaded machine may keep only the first frame and
        // the second captured one.
        ASSERT_GE(times.size(), test::checkedBuild ? 2u : 3u);
        EXPECT_EQ(static_cast<std::size_t>(frames), times.size());
        for (std::size_t i = 2; i < times.size(); ++i) {
            const double steps = (times[i] - times[1]) * 30;
            EXPECT_NEAR(steps, std::round(steps), 0.05) << "frame " << i;
            EXPECT_GT(times[i], times[i - 1]) << "frame " << i;
        }
        const double duration = QByteArray::fromStdString((*video)["duration"].get<std::string>()).toDouble();
        EXPECT_GE(duration, times.back() - 0.001);
        // How many frames the encoder keeps up with is the machine's load,
        // not the writer's doing (a checked build's far more so): a movie
        // that dropped none runs to the stop.
        if (!test::checkedBuild) {
            EXPECT_GE(frames + dropped, 50);
        }
        if (dropped == 0) {
            EXPECT_NEAR(times.back(), 2.0, 0.5);
        }
        EXPECT_EQ((*audio)["codec_name"], c.audioCodec);
        EXPECT_EQ((*audio)["sample_rate"], "48000");
        EXPECT_EQ((*audio)["channels"], 2);
        EXPECT_EQ(test::appLinesSince(linesBefore, c.loggedFormat).size(), 1u);
    }
}

// A stop ends once the finished file's sound has been looked at: when the
// button is back at stopped (and a quit waiting for the take may go on), the
// file's audio format is already in the log.
TEST_F(RecordingEndToEndTest, TheStopEndsOnceTheFilesSoundIsLogged) {
    const std::string formatLine = "Recorded file audio format: codec ";
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{30, 1});
    LiveInputs inputs(model, kGraph);
    ASSERT_TRUE(inputs.started());
    const std::size_t linesBefore = test::appLines().size();
    std::optional<std::size_t> loggedAtStopped;
    QObject::connect(
        &model, &RecordingModel::recordButtonStateChanged, &model,
        [&] {
            if (model.recordButtonState() == RecordButtonState::stopped)
                loggedAtStopped = test::appLinesSince(linesBefore, formatLine).size();
        },
        Qt::DirectConnection);
    bool stopped = false;
    const QString path = record(model, 1s, nullptr, &stopped);
    ASSERT_TRUE(stopped);
    if (path.isEmpty() && test::checkedBuild) GTEST_SKIP() << "no frame was encoded in time";
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(loggedAtStopped);
    EXPECT_EQ(*loggedAtStopped, 1u);
}

// Child side of the crash test: records until it is killed.
TEST_F(RecordingEndToEndTest, CrashChildRecordsUntilKilled) {
    const QByteArray report = qgetenv("KESTRIN_TEST_CRASH_REPORT");
    if (report.isEmpty()) GTEST_SKIP() << "runs only as the child of KillDuringARecordingLeavesAReadableFile";
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{30, 1});
    // 1080p holds as many frames in the encoder as a show's camera; the
    // checked builds could not encode it in time.
    LiveInputs inputs(model, test::checkedBuild ? kGraph : "testsrc2=size=1920x1080:rate=30");
    ASSERT_TRUE(inputs.started());
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }));
    // The operator's command, on the host clock the parent kills by.
    const std::int64_t command = hostClockNow().value;
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }));
    {
        std::ofstream out(report.toStdString());
        out << command << "\n" << model.movieWriter()->path().toStdString() << "\n";
    }
    test::spinFor(120s);
}

TEST_F(RecordingEndToEndTest, KillDuringARecordingLeavesAReadableFile) {
    const QString report = QDir(home_).filePath(QStringLiteral("child.txt"));
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::vector<std::string> args{program, "--gtest_filter=RecordingEndToEndTest.CrashChildRecordsUntilKilled"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back("KESTRIN_TEST_CRASH_REPORT=" + report.toStdString());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    QString path;
    std::int64_t command = 0;
    const bool reported = test::spinUntil(
        [&] {
            QFile file(report);
            if (!file.open(QIODevice::ReadOnly)) return false;
            const auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.size() < 2) return false;
            command = lines[0].toLongLong();
            path = lines[1].trimmed();
            return !path.isEmpty();
        },
        30s);
    if (reported) std::this_thread::sleep_for(20s);
    const std::int64_t killed = hostClockNow().value;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(WIFSIGNALED(status));

    const auto info = probe(path);
    const auto* video = stream(info, "video");
    ASSERT_TRUE(video) << "ffprobe cannot read " << path.toStdString();
    // All but the last second from the operator's command survives: the
    // fragment being written and what the encoders hold.
    const double recorded = static_cast<double>(killed - command) / 1e9;
    const auto times = videoPacketTimes(path);
    ASSERT_FALSE(times.empty());
    const double lost = recorded - (times.back() + 1.0 / 30);
    std::printf("recorded %.2f s until the kill, the file keeps %.2f s of picture: %.2f s lost\n", recorded,
                times.back() + 1.0 / 30, lost);
    // The checked builds encode far slower than the camera.
    EXPECT_LE(lost, test::checkedBuild ? 5.0 : 1.0);
    const auto* audio = stream(info, "audio");
    ASSERT_TRUE(audio);
    EXPECT_GE(QByteArray::fromStdString((*video)["nb_read_frames"].get<std::string>()).toInt(), 18 * 30 * 9 / 10);
    // Decoding it to where the kill cut it meets nothing worse than the cut-off fragment.
    const auto decoded = test::runProgram(
        {"sh", "-c", "ffmpeg -nostdin -v error -i '" + path.toStdString() + "' -f null - >/dev/null 2>&1; echo $?"}, 60s);
    EXPECT_EQ(QByteArray::fromStdString(decoded.output).trimmed(), "0");
}

} // namespace
} // namespace recording_end_to_end_test
} // namespace kestrin

namespace kestrin {
namespace recording_end_to_end_test {
namespace {

// The recording folder on a volume of a few megabytes: the recording ends on
// its own when the volume fills, and what was written still plays.
TEST_F(RecordingEndToEndTest, AFillingDiskEndsTheRecordingWithAPlayableFile) {
    const auto desktop = folder() / "Desktop";
    test::SmallDisk disk(6 * 1024 * 1024, desktop);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    // Another stored file on the same volume is left as it was.
    const std::string neighbour = "{\"kept\":true}";
    std::ofstream(desktop / "neighbour.json", std::ios::binary) << neighbour;

    EventStore events;
    EventStore::install(&events);
    const std::size_t linesBefore = test::appLines().size();
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{30, 1});
    Recording settings;
    settings.videoCodec = RecordingVideoCodec::proRes422;
    settings.audioCodec = RecordingAudioCodec::linearPCM;
    // The monitor would stop at once on so small a volume; here the write
    // itself must meet the full disk.
    settings.stopWhenLowStorage = false;
    model.setRecordingSettings(settings);
    LiveInputs inputs(model, kGraph);
    ASSERT_TRUE(inputs.started());
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }));
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }));
    const auto started = std::chrono::steady_clock::now();
    const auto writer = model.movieWriter();
    ASSERT_NE(writer, nullptr);
    const QString path = writer->path();
    ASSERT_TRUE(test::spinUntil([&] { return model.movieWriter() != writer; }, 60s));
    const double filledAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A restart onto the full volume must not leave a recording running.
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s));
    EventStore::install(nullptr);

    const auto info = probe(path);
    const auto* video = stream(info, "video");
    ASSERT_TRUE(video) << "ffprobe cannot read " << path.toStdString();
    const auto times = videoPacketTimes(path);
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.back(), filledAfter, 1.0 + 0.3);
    // Finished: decoding it to the end meets no cut-off fragment.
    const auto decoded = test::runProgram(
        {"sh", "-c", "ffmpeg -nostdin -v error -i '" + path.toStdString() + "' -f null - 2>&1"}, 60s);
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.output, "");
    EXPECT_GT(times.back(), 1.0);
    // The file could not be written and could not be finished: the failed
    // stop of a writer failure, with the disk's own error.
    bool toldWhy = false;
    for (const auto& event : events.events())
        if (event.category == AppEventCategory::recording && event.severity == AppEventSeverity::error &&
            event.message.key == "EVENT_MESSAGE_RECORDING_STOP_FAILED_WRITER_FAILED")
            toldWhy = true;
    EXPECT_TRUE(toldWhy);
    EXPECT_EQ(test::readText(desktop / "neighbour.json"), neighbour);
    // Only a finished file is looked at for its sound: never one the writer removed.
    SerialQueue::named(QueueLabels::movieWriter)->sync([] {});
    for (const auto& line : test::appLinesSince(linesBefore, "Inspecting the audio format")) ADD_FAILURE() << line;
    // The restart onto the full volume left no movie that plays nothing.
    for (const auto& entry : std::filesystem::directory_iterator(desktop)) {
        if (entry.path().extension() != ".mov") continue;
        EXPECT_TRUE(stream(probe(QString::fromStdString(entry.path().string())), "video"))
            << entry.path().filename() << " of " << entry.file_size() << " bytes cannot be read";
    }
    EXPECT_EQ(test::appLinesSince(linesBefore, "Failed to stop recording with error: No space left on device").size(), 1u);
    for (const auto& line : test::appLinesSince(linesBefore, "Recording was stopped as the file could not be written"))
        ADD_FAILURE() << line;

    // Once there is room again, the next take starts and stops as any other.
    std::vector<std::filesystem::path> movies;
    for (const auto& entry : std::filesystem::directory_iterator(desktop))
        if (entry.path().extension() == ".mov") movies.push_back(entry.path());
    for (const auto& movie : movies) std::filesystem::remove(movie);
    const std::size_t linesBeforeNext = test::appLines().size();
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 20s));
    const auto next = model.movieWriter();
    ASSERT_NE(next, nullptr);
    const QString nextPath = next->path();
    test::spinFor(500ms);
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 20s));
    EXPECT_EQ(test::appLinesSince(linesBeforeNext, "Recording stopped").size(), 1u);
    EXPECT_TRUE(stream(probe(nextPath), "video")) << nextPath.toStdString();
}

} // namespace
} // namespace recording_end_to_end_test
} // namespace kestrin
