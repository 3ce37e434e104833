// A recording through the camera and sound-server source: the synthetic
// camera and a test sound-server input, into a file ffprobe reads.
#include "models/capture/AVFModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "platform/SyntheticCamera.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/TestSoundServer.h"

#include <brellow/CaptureSession.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>

#include <thread>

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
