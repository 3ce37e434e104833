// The camera preview's status as the recording model keeps it: started with
// capture, source lost when the source goes quiet or disappears, back when it
// delivers again; the picture and the snapshot image go with the loss.
#include "models/recording/RecordingModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/CameraPreview.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingViewModel.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Status = CameraPreview::Status;

class RecordingPreviewStatusTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        model_ = std::make_unique<RecordingModel>();
        model_->setStartupDelay(0ms);
        model_->preview().setPreviewSourceTimeout(600ms);
        QObject::connect(&preview(), &CameraPreview::statusChanged, [this] { statuses_.push_back(preview().status()); });
    }
    void TearDown() override {
        source_.reset();
        model_.reset();
        DesktopHomeTest::TearDown();
    }
    CameraPreview& preview() const { return model_->view().cameraPreview(); }
    void startCapture() {
        model_->start();
        ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }));
        ASSERT_EQ(preview().status(), Status::started);
    }
    void feed() {
        source_ = std::make_unique<test::PacedCaptureSource>(*model_, 320, 180, false);
        ASSERT_TRUE(test::spinUntil([&] { return preview().image().has_value(); }));
    }
    // One frame through the capture queue, its arrival taken before the call returns.
    void deliverOneFrame() {
        const auto frame = test::TestCaptureSource::frame(320, 180, PixelFormat::nv12, {126, 128, 128});
        const auto now = hostClockNow();
        videoCaptureQueue()->sync([&] { model_->processVideoFrame(frame, now); });
    }
    int count(Status status) const { return static_cast<int>(std::count(statuses_.begin(), statuses_.end(), status)); }

    std::unique_ptr<RecordingModel> model_;
    std::unique_ptr<test::PacedCaptureSource> source_;
    std::vector<Status> statuses_;
};

TEST_F(RecordingPreviewStatusTest, ASourceThatStopsDeliveringIsLostUntilItDeliversAgain) {
    startCapture();
    feed();
    ASSERT_TRUE(model_->preview().snapshotImage());

    source_->setDelivering(false);
    ASSERT_TRUE(test::spinUntil([&] { return preview().status() == Status::sourceLost; }, 4000ms));
    EXPECT_FALSE(preview().image());
    EXPECT_FALSE(model_->preview().snapshotImage());
    // A still of the lost source is refused.
    EXPECT_EQ(model_->snapshots().takeSnapshot(), RecordingError::noFrames);
    // Staying quiet for several timeouts is one loss, not one per beat.
    test::spinFor(1500ms);
    EXPECT_EQ(count(Status::sourceLost), 1);

    source_->setDelivering(true);
    ASSERT_TRUE(test::spinUntil([&] { return preview().status() == Status::started; }, 4000ms));
    EXPECT_TRUE(test::spinUntil([&] { return preview().image().has_value(); }));
    EXPECT_TRUE(model_->preview().snapshotImage());

    // A second pause is noticed again.
    source_->setDelivering(false);
    EXPECT_TRUE(test::spinUntil([&] { return preview().status() == Status::sourceLost; }, 4000ms));
    EXPECT_EQ(count(Status::sourceLost), 2);
}

TEST_F(RecordingPreviewStatusTest, ADisappearedSourceIsLostOnceAndItsLastFramesDoNotBringThePictureBack) {
    startCapture();
    feed();
    source_.reset();
    // A frame on its way from the source while it disappears.
    deliverOneFrame();
    model_->preview().markPreviewSourceLost();
    model_->preview().markPreviewSourceLost();
    EXPECT_EQ(count(Status::sourceLost), 1);
    EXPECT_FALSE(preview().image());
    // The frame's composited picture arrives after the loss and is not shown.
    test::spinFor(400ms);
    videoCaptureQueue()->sync([] {});
    test::spinFor(100ms);
    EXPECT_EQ(preview().status(), Status::sourceLost);
    EXPECT_FALSE(preview().image());

    // A frame that arrives after the loss is a source delivering again.
    deliverOneFrame();
    EXPECT_TRUE(test::spinUntil([&] { return preview().status() == Status::started && preview().image(); }));
}

TEST_F(RecordingPreviewStatusTest, OnlyASourceThatDeliveredDuringCaptureCanBeLost) {
    // No frame yet: a camera still opening is not a lost one.
    startCapture();
    test::spinFor(1500ms);
    EXPECT_EQ(preview().status(), Status::started);

    // Capture stopped on purpose: the silence that follows is no loss.
    feed();
    model_->stop();
    source_->setDelivering(false);
    test::spinFor(1500ms);
    EXPECT_EQ(count(Status::sourceLost), 0);
}

TEST_F(RecordingPreviewStatusTest, FramesDuringAVideoSwitchClearThePictureButKeepTheStatus) {
    startCapture();
    feed();
    model_->modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    ASSERT_TRUE(test::spinUntil([&] { return !preview().image(); }));
    EXPECT_FALSE(model_->preview().snapshotImage());
    // The switch is not a silence: frames keep arriving, only dropped.
    test::spinFor(1200ms);
    EXPECT_EQ(preview().status(), Status::started);
    model_->modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
    EXPECT_TRUE(test::spinUntil([&] { return preview().image().has_value(); }));
}

TEST_F(RecordingPreviewStatusTest, EveryFrameOfAVideoSwitchClearsAPictureThatCameBackMeanwhile) {
    startCapture();
    feed();
    model_->modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    ASSERT_TRUE(test::spinUntil([&] { return !preview().image(); }));
    test::spinFor(200ms);
    // A frame of the source being left, rendered late, shows its picture again.
    QImage late(320, 180, QImage::Format_RGB32);
    late.fill(Qt::gray);
    preview().updateImage(late);
    EXPECT_TRUE(test::spinUntil([&] { return !preview().image(); }));
}

} // namespace
} // namespace kestrin
