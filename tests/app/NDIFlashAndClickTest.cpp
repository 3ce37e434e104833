// Audio against video through the whole capture road: one clocked NDI sender
// (the fake runtime) sends a white frame and, at the same instant of its
// clock, a click; the coordinator records it, and in the movie the flash's
// presentation time and the click's sample time lie within one frame.
#include "app/AppCoordinator.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include "support/ChildProcess.h"
#include "support/FakeNdiRuntimeControls.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) result.push_back(line);
    }
    return result;
}

// The presentation time of the first bright frame: frame times from ffprobe,
// each frame's mean luma from a decode of the same frames in the same order.
std::optional<double> flashTime(const std::string& path) {
    const auto times = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "frame=pts_time", "-of", "csv=p=0", path});
    const auto pixels = test::runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode",
                                          "passthrough", "-vf", "scale=4:4,format=gray", "-f", "rawvideo", "-"});
    if (times.exitCode != 0 || pixels.exitCode != 0) return std::nullopt;
    const auto stamps = lines(times.output);
    const std::size_t frameBytes = 16;
    for (std::size_t i = 0; i < stamps.size() && (i + 1) * frameBytes <= pixels.output.size(); ++i) {
        int sum = 0;
        for (std::size_t b = 0; b < frameBytes; ++b) sum += static_cast<unsigned char>(pixels.output[i * frameBytes + b]);
        if (sum / int(frameBytes) > 128) return std::stod(stamps[i]);
    }
    return std::nullopt;
}

// The time of the click's first sample: the first sample above half the
// loudest, placed by the presentation time of the decoded frame it is in.
std::optional<double> clickTime(const std::string& path) {
    const auto frames = test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                          "frame=pts_time,nb_samples", "-of", "csv=p=0", path});
    const auto decoded = test::runProgram({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar",
                                           "48000", "-f", "f32le", "-"});
    if (frames.exitCode != 0 || decoded.exitCode != 0) return std::nullopt;
    std::vector<float> samples(decoded.output.size() / sizeof(float));
    std::memcpy(samples.data(), decoded.output.data(), samples.size() * sizeof(float));
    float loudest = 0;
    for (const float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest < 0.1f) return std::nullopt;
    std::size_t onset = 0;
    while (std::fabs(samples[onset]) < loudest / 2) ++onset;
    std::size_t first = 0;
    for (const auto& line : lines(frames.output)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        const double pts = std::stod(line.substr(0, comma));
        const auto count = static_cast<std::size_t>(std::stol(line.substr(comma + 1)));
        if (onset < first + count) return pts + double(onset - first) / 48000.0;
        first += count;
    }
    return std::nullopt;
}

using NDIFlashAndClickTest = test::FakeNdiRuntimeHomeTest;

TEST_F(NDIFlashAndClickTest, AFlashAndAClickAtOneInstantOfTheSenderLandWithinAFrameInTheMovie) {
    test::FakeNdiRuntimeControls runtime(KESTRIN_FAKE_NDI_RUNTIME);
    ASSERT_TRUE(runtime.loaded()) << dlerror();
    runtime.useClock(true);

    const QString name = QStringLiteral("Runtime sender (1)");
    DeviceSettings settings;
    settings.setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::ndi, name, false, {}});
    settings.setAudioCaptureDevice(AudioCaptureDevice{CaptureFramework::ndi, name, true, {QString(), 0}});
    AppCoordinator coordinator;
    ASSERT_NE(coordinator.ndiModel(), nullptr) << "the fake NDI runtime did not load";
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<test::GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* model = coordinator.recordingModel();
    ASSERT_TRUE(test::spinUntil([&] {
        return model->intake().hasCompositedFrame() && model->intake().audioInput().has_value() &&
               !model->stateSnapshot().audioSwitching &&
               model->intake().audioFormatSupport().value == AudioFormatSupport::Case::supported;
    }, 15s));

    model->performStartStop(RecordingStopReason::action(RecordActionSource::user));
    ASSERT_TRUE(test::spinUntil([&] { return model->stateSnapshot().recording; }, 10s));
    // Well inside the recording, whatever its start costs.
    runtime.flashAfter(1500);
    test::spinFor(3s);
    model->performStartStop(RecordingStopReason::action(RecordActionSource::user));
    ASSERT_TRUE(test::spinUntil([&] { return model->recordButtonState() == RecordButtonState::stopped; }, 30s));
    const std::string path = model->lastRecordingPath().toStdString();
    ASSERT_FALSE(path.empty());

    const auto flash = flashTime(path);
    const auto click = clickTime(path);
    ASSERT_TRUE(flash.has_value()) << "no white frame in " << path;
    ASSERT_TRUE(click.has_value()) << "no click in " << path;
    // Positive: the sound is late.
    const double offset = *click - *flash;
    RecordProperty("offsetMilliseconds", std::to_string(offset * 1000));
    // Half a frame: a sound moved by a whole buffer (one frame here) is the
    // fault this catches, and must not sit on the bound.
    EXPECT_LE(std::fabs(offset), 0.5 / 30) << "flash at " << *flash << " s, click at " << *click << " s";

    coordinator.stop(true);
    EXPECT_TRUE(test::spinUntil([&] { return coordinator.ndiModel()->videoReceiver() == nullptr; }, 5s));
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
