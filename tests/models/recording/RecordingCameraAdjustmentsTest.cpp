// The operator's camera adjustments on the running capture: fitted and sent
// when capture starts, the zoom a moment later, and the camera's live values
// and the automatic exposure followed from the delivered frames.
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/capture/V4L2CameraControls.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/FakeV4L2Controls.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Sets = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// One camera's driver controls, reached through each open of the device.
class ForwardingIoctl : public V4L2Ioctl {
public:
    explicit ForwardingIoctl(V4L2Ioctl& device) : device_(device) {}
    int call(unsigned long request, void* argument) override { return device_.call(request, argument); }

private:
    V4L2Ioctl& device_;
};

// A camera whose meter reads one stop too bright; it takes what the loop sends.
class MeteredExposure : public CameraControlSource, public RecordingFrameworkExposure {
public:
    std::vector<std::pair<float, float>> corrections;
    void setExposureMode(CaptureDeviceExposure::Mode) override {}
    void setExposureTargetBias(float) override {}
    void setShutterDuration(float) override {}
    void setISO(float) override {}
    void setShutterDurationAndISO(float seconds, float iso) override { corrections.emplace_back(seconds, iso); }
    std::optional<CaptureDeviceExposure> exposureCapabilities(const VideoCaptureDevice&) const override {
        CaptureDeviceExposure capabilities;
        capabilities.supportedModes = {CaptureDeviceExposure::Mode::locked, CaptureDeviceExposure::Mode::continuousAuto};
        capabilities.shutterDurationRange = FloatRange{0.0001f, 1.0f};
        capabilities.isoRange = FloatRange{100, 3200};
        return capabilities;
    }
    std::optional<float> currentShutterDuration() const override { return 0.02f; }
    std::optional<float> currentISO() const override { return 400; }
    std::optional<float> exposureTargetOffset() const override { return 1.0f; }
};

class RecordingCameraAdjustmentsTest : public test::SupportRootTest {
public:
    void SetUp() override {
        SupportRootTest::SetUp();
        driver_.add(V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, 0, V4L2_CTRL_TYPE_MENU).menu = {1, 3};
        driver_.add(V4L2_CID_EXPOSURE_ABSOLUTE, 1, 10000).value = 300;
        driver_.add(V4L2_CID_FOCUS_AUTO, 0, 1, 1, 0, V4L2_CTRL_TYPE_BOOLEAN);
        driver_.add(V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 5).value = 50;
        driver_.add(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10).value = 4000;
        settings_ = std::make_unique<DeviceSettings>();
        model_ = std::make_unique<RecordingModel>();
        model_->setDeviceSettings(settings_.get());
        settings_->setCaptureControl(&model_->deviceApplication());
        model_->setStartupDelay(1ms);
        model_->deviceApplication().setZoomApplyDelay(300ms);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
        cameras_.present = {"cam1", "cam2"};
        model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, true,
                                                            true);
        engine_ = std::make_shared<CaptureSourceEngine>(*model_);
    }
    void TearDown() override {
        videoCaptureQueue()->sync([] {});
        engine_.reset();
        settings_->setCaptureControl(nullptr);
        model_.reset();
        settings_.reset();
        SupportRootTest::TearDown();
    }
    void useDriver() {
        QPointer<RecordingModel> model(model_.get());
        model_->deviceApplication().setCameraControls(
            CaptureFramework::avFoundation,
            std::make_shared<V4L2CameraControls>(
                [this](const QString& id) -> std::unique_ptr<V4L2Ioctl> {
                    if (id != "cam1") return nullptr;
                    return std::make_unique<ForwardingIoctl>(driver_);
                },
                [model] { return model ? model->screenMirror().videoCaptureDevice().uniqueId : QString(); }));
    }
    VideoCaptureDeviceConfiguration& adjustments() { return settings_->videoCaptureDeviceConfiguration(); }
    // Frames as the camera source hands them over, on the capture queue.
    void deliverFrames(int count, std::chrono::milliseconds apart) {
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_shared<VideoSampleBuffer>();
            frame->pixelBuffer = PixelBuffer::make(64, 48, PixelFormat::nv12);
            frame->presentationTimeStamp = MediaTime{i, 30};
            videoCaptureQueue()->async([engine = engine_, frame] { engine->processVideoSampleBuffer(frame); });
            test::spinFor(apart);
        }
        videoCaptureQueue()->sync([] {});
    }
    bool sent(std::uint32_t id, std::int32_t value) const {
        return std::find(driver_.sets.begin(), driver_.sets.end(), std::pair{id, value}) != driver_.sets.end();
    }

    test::FakeV4L2Controls driver_;
    std::vector<std::string> log_;
    test::FakeCameras cameras_{log_};
    std::unique_ptr<DeviceSettings> settings_;
    std::unique_ptr<RecordingModel> model_;
    std::shared_ptr<CaptureSourceEngine> engine_;
};

TEST_F(RecordingCameraAdjustmentsTest, CaptureStartSendsTheStoredAdjustmentsFittedToTheCameraAndTheZoomLater) {
    useDriver();
    {
        // Stored earlier; the camera has not been told yet.
        auto& stored = adjustments();
        stored.suppressDispatch = true;
        stored.setFocusMode(CaptureDeviceFocus::Mode::locked);
        stored.setLensPosition(0.5f);
        stored.setExposureMode(CaptureDeviceExposure::Mode::locked);
        stored.setShutterDuration(0.02f);
        stored.setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode::locked);
        stored.setWhiteBalanceTemperature(5600);
        stored.suppressDispatch = false;
    }
    driver_.sets.clear();
    log_.clear();
    model_->start();
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }, 2s));
    EXPECT_TRUE(sent(V4L2_CID_FOCUS_AUTO, 0));
    EXPECT_TRUE(sent(V4L2_CID_FOCUS_ABSOLUTE, 125));
    EXPECT_TRUE(sent(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL));
    EXPECT_TRUE(sent(V4L2_CID_EXPOSURE_ABSOLUTE, 200));
    EXPECT_TRUE(sent(V4L2_CID_WHITE_BALANCE_TEMPERATURE, 5600));
    // This camera has no ISO control: the locked exposure keeps its stored ISO.
    EXPECT_EQ(adjustments().exposureMode(), CaptureDeviceExposure::Mode::locked);

    const auto zooms = [&] { return std::count(log_.begin(), log_.end(), "camera.applyZoom(cam1)"); };
    EXPECT_EQ(zooms(), 0);
    EXPECT_TRUE(test::spinUntil([&] { return zooms() == 1; }, 3s));
    model_->stop();
}

TEST_F(RecordingCameraAdjustmentsTest, AnAdjustmentTheCameraCannotHoldFallsBackToAutomatic) {
    // A camera without a focus motor.
    driver_.controls.erase(V4L2_CID_FOCUS_AUTO);
    driver_.controls.erase(V4L2_CID_FOCUS_ABSOLUTE);
    useDriver();
    auto& stored = adjustments();
    stored.suppressDispatch = true;
    stored.setFocusMode(CaptureDeviceFocus::Mode::locked);
    stored.suppressDispatch = false;
    model_->start();
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }, 2s));
    EXPECT_EQ(adjustments().focusMode(), CaptureDeviceFocus::Mode::continuousAuto);
    model_->stop();
}

TEST_F(RecordingCameraAdjustmentsTest, DeliveredFramesBringTheCamerasLiveValuesAndANewCameraClearsThem) {
    useDriver();
    deliverFrames(3, 20ms);
    auto& live = model_->deviceApplication().liveValues();
    ASSERT_TRUE(test::spinUntil([&] { return live.shutterDuration().has_value(); }, 2s));
    EXPECT_FLOAT_EQ(*live.shutterDuration(), 0.03f);
    ASSERT_TRUE(live.lensPosition());
    EXPECT_FLOAT_EQ(*live.lensPosition(), 0.2f);
    ASSERT_TRUE(live.whiteBalanceTemperature());
    EXPECT_FLOAT_EQ(*live.whiteBalanceTemperature(), 4000);
    EXPECT_FALSE(live.iso());

    // The driver's value moves; frames a moment later show it. They keep
    // coming until it shows: a loaded machine may hand a few over at once,
    // inside the refresh interval of the last reading.
    driver_.controls[V4L2_CID_EXPOSURE_ABSOLUTE].value = 500;
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        deliverFrames(1, 30ms);
        shown = test::spinUntil([&] { return live.shutterDuration() == std::optional(0.05f); }, 20ms);
    }
    EXPECT_TRUE(shown);

    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam2", false, {}}, false,
                                                        false);
    EXPECT_TRUE(test::spinUntil([&] { return !live.shutterDuration() && !live.lensPosition(); }, 2s));
}

TEST_F(RecordingCameraAdjustmentsTest, AnotherCameraStartsFromDefaultAdjustmentsAndTheSameCameraKeepsThem) {
    auto& stored = adjustments();
    const auto lock = [&] {
        stored.suppressDispatch = true;
        stored.setFocusMode(CaptureDeviceFocus::Mode::locked);
        stored.setFocusLocked(true);
        stored.setGestureLocked(true);
        stored.setExposureTargetBias(1.5f);
        stored.setZoom(2.0);
        stored.suppressDispatch = false;
    };
    lock();
    // The same camera applied again, as a relaunch or a replug does.
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam1", false, {}}, true,
                                                        true);
    EXPECT_EQ(stored.focusMode(), CaptureDeviceFocus::Mode::locked);
    EXPECT_TRUE(stored.gestureLocked());

    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam2", false, {}}, false,
                                                        false);
    ASSERT_TRUE(test::spinUntil([&] { return settings_->videoCaptureDevice().uniqueId == "cam2"; }, 2s));
    EXPECT_EQ(stored.focusMode(), CaptureDeviceFocus::Mode::continuousAuto);
    EXPECT_FALSE(stored.focusLocked());
    EXPECT_FALSE(stored.gestureLocked());
    EXPECT_FLOAT_EQ(stored.exposureTargetBias(), 0.0f);
    // The zoom is not one of the camera's locks.
    EXPECT_DOUBLE_EQ(stored.zoom(), 2.0);

    lock();
    model_->deviceApplication().applyVideoCaptureDevice({CaptureFramework::avFoundation, "cam2", false, {}}, true,
                                                        true);
    EXPECT_EQ(stored.focusMode(), CaptureDeviceFocus::Mode::locked);
}

TEST_F(RecordingCameraAdjustmentsTest, ALockedExposureWithAPinnedShutterIsCorrectedAtMostSixTimesASecond) {
    auto meter = std::make_shared<MeteredExposure>();
    model_->deviceApplication().setCameraControls(CaptureFramework::avFoundation, meter);
    auto& stored = adjustments();
    stored.suppressDispatch = true;
    stored.setExposureMode(CaptureDeviceExposure::Mode::locked);
    stored.setShutterPinned(true);
    stored.setIsoPinned(false);
    stored.setShutterDuration(0.01f);
    stored.suppressDispatch = false;
    const float storedIso = stored.iso();

    // Frames for half a second.
    deliverFrames(15, 33ms);
    ASSERT_TRUE(test::spinUntil([&] { return !meter->corrections.empty(); }, 2s));
    test::spinFor(50ms);
    // One stop too bright: the ISO goes 40 % of the way down, the pinned shutter stays.
    EXPECT_FLOAT_EQ(meter->corrections.front().first, 0.01f);
    EXPECT_NEAR(meter->corrections.front().second, 400 * std::pow(2.0, -0.4), 0.01);
    EXPECT_LE(meter->corrections.size(), 4u);
    // The operator's ISO is left as stored.
    EXPECT_FLOAT_EQ(adjustments().iso(), storedIso);
}

} // namespace
} // namespace kestrin
