// The operator's camera adjustments on the running capture: fitted and sent
// when capture starts, the zoom a moment later, and the camera's live values
// and the automatic exposure followed from the delivered frames. The
// computer's cameras offer no exposure, focus or white-balance control; a
// source that offers them is reached the same way.
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
class RecordingCameraAdjustmentsTest : public test::SupportRootTest {
public:
    void SetUp() override {
        SupportRootTest::SetUp();
        settings_ = std::make_unique<DeviceSettings>();
        model_ = std::make_unique<RecordingModel>();
        model_->setDeviceSettings(settings_.get());
        settings_->setCaptureControl(&model_->deviceApplication());
        model_->setStartupDelay(1ms);
        model_->deviceApplication().setZoomApplyDelay(300ms);
        model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras_);
        cameras_.present = {"cam1", "cam2"};
        controlled_.present = {"cam1", "cam2"};
        // A camera that can hold its exposure, focus and white balance.
        controlled_.exposure = CaptureDeviceExposure{{CaptureDeviceExposure::Mode::continuousAuto,
                                                      CaptureDeviceExposure::Mode::locked},
                                                     {-2, 2}, FloatRange{0.0001f, 1}, std::nullopt};
        controlled_.focus = CaptureDeviceFocus{{CaptureDeviceFocus::Mode::continuousAuto, CaptureDeviceFocus::Mode::locked},
                                               FloatRange{0, 1}};
        controlled_.whiteBalance = CaptureDeviceWhiteBalance{
            {CaptureDeviceWhiteBalance::Mode::continuousAuto, CaptureDeviceWhiteBalance::Mode::locked}, {2800, 6500}, {0, 0}};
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
    // The camera source from now on offers the controls.
    void useControlledSource() {
        model_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &controlled_);
    }
    void storeLockedAdjustments() {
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
    void startCapture() {
        model_->start();
        ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }, 2s));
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

    std::vector<std::string> log_;
    test::FakeCameras cameras_{log_};
    test::FakeControlledCameras controlled_{log_};
    std::unique_ptr<DeviceSettings> settings_;
    std::unique_ptr<RecordingModel> model_;
    std::shared_ptr<CaptureSourceEngine> engine_;
};

TEST_F(RecordingCameraAdjustmentsTest, TheComputersCamerasOfferNoControlsSoLockedAdjustmentsFallBackToAutomatic) {
    storeLockedAdjustments();
    log_.clear();
    startCapture();
    EXPECT_FALSE(model_->deviceApplication().exposureCapabilities());
    EXPECT_FALSE(model_->deviceApplication().focusCapabilities());
    EXPECT_FALSE(model_->deviceApplication().whiteBalanceCapabilities());
    EXPECT_EQ(adjustments().focusMode(), CaptureDeviceFocus::Mode::continuousAuto);
    EXPECT_EQ(adjustments().exposureMode(), CaptureDeviceExposure::Mode::continuousAuto);
    EXPECT_EQ(adjustments().whiteBalanceMode(), CaptureDeviceWhiteBalance::Mode::continuousAuto);
    // The stored values themselves stay for a camera that can hold them.
    EXPECT_FLOAT_EQ(adjustments().lensPosition(), 0.5f);
    EXPECT_FLOAT_EQ(adjustments().whiteBalanceTemperature(), 5600);

    // Frames bring no live values, and no exposure is corrected.
    deliverFrames(3, 20ms);
    test::spinFor(50ms);
    auto& live = model_->deviceApplication().liveValues();
    EXPECT_FALSE(live.shutterDuration() || live.iso() || live.lensPosition() || live.whiteBalanceTemperature() ||
                 live.whiteBalanceTint());
    model_->stop();
}

TEST_F(RecordingCameraAdjustmentsTest, CaptureStartSendsTheStoredAdjustmentsFittedToTheCameraAndTheZoomLater) {
    useControlledSource();
    storeLockedAdjustments();
    log_.clear();
    startCapture();
    // Focus, exposure and white balance in that order; the exposure's ISO is the stored one.
    const std::vector<std::string> first(log_.begin(), log_.begin() + std::min<std::ptrdiff_t>(log_.size(), 7));
    EXPECT_EQ(first, (std::vector<std::string>{"camera.setFocusMode(locked)", "camera.setLensPosition",
                                               "camera.setExposureMode(locked)", "camera.setExposureTargetBias",
                                               "camera.setShutterDurationAndISO", "camera.setWhiteBalanceMode(locked)",
                                               "camera.setWhiteBalanceTemperatureAndTint"}));
    EXPECT_EQ(controlled_.commands("setLensPosition"), (std::vector<std::vector<float>>{{0.5f}}));
    EXPECT_EQ(controlled_.commands("setShutterDurationAndISO"),
              (std::vector<std::vector<float>>{{0.02f, adjustments().iso()}}));
    EXPECT_EQ(controlled_.commands("setWhiteBalanceTemperatureAndTint"),
              (std::vector<std::vector<float>>{{5600, adjustments().whiteBalanceTint()}}));
    EXPECT_EQ(adjustments().exposureMode(), CaptureDeviceExposure::Mode::locked);

    const auto zooms = [&] { return std::count(log_.begin(), log_.end(), "camera.applyZoom(cam1)"); };
    EXPECT_EQ(zooms(), 0);
    EXPECT_TRUE(test::spinUntil([&] { return zooms() == 1; }, 3s));
    model_->stop();
}

TEST_F(RecordingCameraAdjustmentsTest, AnAdjustmentTheCameraCannotHoldFallsBackToAutomatic) {
    // A camera without a focus motor.
    controlled_.focus.reset();
    useControlledSource();
    storeLockedAdjustments();
    startCapture();
    EXPECT_EQ(adjustments().focusMode(), CaptureDeviceFocus::Mode::continuousAuto);
    EXPECT_EQ(adjustments().exposureMode(), CaptureDeviceExposure::Mode::locked);
    model_->stop();
}

TEST_F(RecordingCameraAdjustmentsTest, DeliveredFramesBringTheCamerasLiveValuesAndANewCameraClearsThem) {
    controlled_.shutterDuration = 0.03f;
    controlled_.lensPosition = 0.2f;
    controlled_.temperature = 4000;
    useControlledSource();
    deliverFrames(3, 20ms);
    auto& live = model_->deviceApplication().liveValues();
    ASSERT_TRUE(test::spinUntil([&] { return live.shutterDuration().has_value(); }, 2s));
    EXPECT_FLOAT_EQ(*live.shutterDuration(), 0.03f);
    ASSERT_TRUE(live.lensPosition());
    EXPECT_FLOAT_EQ(*live.lensPosition(), 0.2f);
    ASSERT_TRUE(live.whiteBalanceTemperature());
    EXPECT_FLOAT_EQ(*live.whiteBalanceTemperature(), 4000);
    EXPECT_FALSE(live.iso());

    // The camera's value moves; frames a moment later show it. They keep
    // coming until it shows: a loaded machine may hand a few over at once,
    // inside the refresh interval of the last reading.
    controlled_.shutterDuration = 0.05f;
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
    // One stop too bright.
    controlled_.exposure->isoRange = FloatRange{100, 3200};
    controlled_.shutterDuration = 0.02f;
    controlled_.iso = 400;
    controlled_.targetOffset = 1.0f;
    useControlledSource();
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
    const auto corrections = [&] { return controlled_.commands("setShutterDurationAndISO"); };
    ASSERT_TRUE(test::spinUntil([&] { return !corrections().empty(); }, 2s));
    test::spinFor(50ms);
    // The ISO goes 40 % of the way down, the pinned shutter stays.
    EXPECT_FLOAT_EQ(corrections().front()[0], 0.01f);
    EXPECT_NEAR(corrections().front()[1], 400 * std::pow(2.0, -0.4), 0.01);
    EXPECT_LE(corrections().size(), 4u);
    // The operator's ISO is left as stored.
    EXPECT_FLOAT_EQ(adjustments().iso(), storedIso);
}

} // namespace
} // namespace kestrin
