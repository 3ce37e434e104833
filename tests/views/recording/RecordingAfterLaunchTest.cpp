// A recording started soon after the launch, as an operator who opens the
// program and presses record at once: its sound starts with the picture, no
// picture is written twice, and the threads it runs on carry their names.
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "platform/SyntheticCamera.h"

#include "views/ApplicationRun.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MovieSound.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::numbersPerLine;
using test::spinUntil;

constexpr int soundRate = 48000;
constexpr int pictureRate = 30;

// Each picture shows its number within the camera's second as five black or
// white bars, lowest bit on the left.
std::string cameraGraph() {
    std::string graph = "color=c=black:size=640x360:rate=" + std::to_string(pictureRate);
    for (int bit = 0; bit < 5; ++bit)
        graph += ",drawbox=x=" + std::to_string(bit * 128) + ":y=0:w=128:h=360:c=white:t=fill:enable='mod(floor(mod(n\\," +
                 std::to_string(pictureRate) + ")/" + std::to_string(1 << bit) + ")\\,2)'";
    return graph + ",format=nv12";
}

// Every thread's name, as top and a profiler read them.
std::set<std::string> threadNames() {
    std::set<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.insert(name);
    }
    return names;
}

class RecordingAfterLaunchTest : public test::ApplicationRunTest {};

TEST_F(RecordingAfterLaunchTest, ARecordingStartedRightAfterTheLaunchHasSoundFromItsStartAndEachPictureOnce) {
    if (test::ranOnVirtualDisplay(std::chrono::seconds(120))) return;
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    test::OwnPipeSource source("kestrin_after_launch", "s16le", soundRate, 1);
    ASSERT_TRUE(source.loaded()) << "the sound server did not load a pipe source";
    // A steady tone, running before the program starts, as a desk's feed does.
    test::PacedPipeFeed feed(source.name(), 1, soundRate,
                             [](std::int64_t frame, int) { return 0.5 * std::sin(2 * M_PI * 440.0 * double(frame) / soundRate); });
    ASSERT_TRUE(feed.isOpen());
    setenv(SyntheticCamera::environmentVariable, cameraGraph().c_str(), 1);
    DeviceSettings::shared().setAudioCaptureDevice(
        {CaptureFramework::avFoundation, QString::fromStdString(source.name()), false, {}});
    DeviceSettings::shared().setAudioOffset(0);
    const auto launched = std::chrono::steady_clock::now();
    test::RunningApplication app;
    RecordingModel& model = *app.coordinator.recordingModel();
    // Record is pressed a second and a half after the launch, once the camera shows.
    ASSERT_TRUE(spinUntil([&] { return model.intake().hasCompositedFrame(); }, 20s));
    const auto pressAt = launched + 1500ms;
    if (std::chrono::steady_clock::now() < pressAt) test::spinFor(std::chrono::duration_cast<std::chrono::milliseconds>(pressAt - std::chrono::steady_clock::now()));
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s));
    test::spinFor(2s);
    // While it records, the threads of the frame and sound paths carry their names.
    const auto names = threadNames();
    for (const char* name : {"videoCapture", "render", "compositor", "movieEncoder", "syntheticCamera", "pulseAudio"}) {
        EXPECT_TRUE(names.count(name)) << "no thread is named " << name;
    }
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 30s));
    const std::string file = model.lastRecordingPath().toStdString();
    ASSERT_FALSE(file.empty());

    // The sound as one channel of floats from the track's start.
    const auto start = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                        "stream=start_time", "-of", "default=nw=1:nk=1", file})
                                          .output);
    ASSERT_EQ(start.size(), 1u) << "no sound track";
    const std::string sound = test::runProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-ar",
                                                std::to_string(soundRate), "-f", "f32le", "-"})
                                  .output;
    const std::size_t count = sound.size() / sizeof(float);
    std::size_t firstSound = count;
    for (std::size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, sound.data() + i * sizeof v, sizeof v);
        if (std::fabs(v) > 0.1f) {
            firstSound = i;
            break;
        }
    }
    ASSERT_LT(firstSound, count) << "the track is silent";
    const double soundFrom = start[0] + double(firstSound) / soundRate;
    // The file starts where the first picture does: the tone was playing.
    EXPECT_LT(soundFrom, 0.05) << "the sound starts " << soundFrom << " s into the movie";

    // Every picture in presentation order, each told by its bars.
    const auto times = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                                        "packet=pts_time", "-of", "csv=p=0", file})
                                          .output);
    const auto grey = test::runProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0", "-fps_mode", "passthrough",
                                        "-vf", "scale=5:1:flags=area,format=gray", "-f", "rawvideo", "-"})
                          .output;
    ASSERT_GE(grey.size() / 5, 10u);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < grey.size() / 5; ++i) {
        int n = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (std::uint8_t(grey[i * 5 + std::size_t(bit)]) > 128) n |= 1 << bit;
        numbers.push_back(n);
    }
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_NE(numbers[i], numbers[i - 1]) << "picture " << i << " repeats the one before it";
    }
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(*std::min_element(times.begin(), times.end()), 0.0, 1e-6) << "the first picture starts the movie";
    app.quit();
}

} // namespace
} // namespace kestrin
