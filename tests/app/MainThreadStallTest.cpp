// A main thread that stops for ten seconds (a modal dialog of the desktop, a
// slow disk under a file panel) while the camera runs: frames keep flowing
// through the compositor, and nothing piles up for the main thread
// meanwhile. No recording runs, so the encoder's own pace on a busy machine
// does not enter the figure.
#include "app/AppCoordinator.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "platform/ProcessMemory.h"

#include "support/CheckedBuild.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class MainThreadStallTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        auto& model = *coordinator_->recordingModel();
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});
    }
    void TearDown() override {
        source_.reset();
        coordinator_->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    RecordingModel& recording() const { return *coordinator_->recordingModel(); }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<test::PacedCaptureSource> source_;
};

TEST_F(MainThreadStallTest, TenSecondsOfAStalledMainThreadLeaveMemoryFlat) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds' allocators keep freed memory";
    coordinator_->start(false);
    ASSERT_TRUE(test::spinUntil([&] { return coordinator_->status() == AppCoordinator::allModelsRunning; }, 10000ms));
    source_ = std::make_unique<test::PacedCaptureSource>(recording(), 1920, 1080, true);
    ASSERT_TRUE(test::spinUntil([&] { return recording().intake().hasCompositedFrame(); }, 10000ms));
    // Settled: the compositor's and the preview's buffers are in place.
    test::spinFor(2s);

    const std::int64_t before = ProcessMemory::residentBytes().value();
    const std::uint64_t framesBefore = recording().intake().emittedFrames();
    std::this_thread::sleep_for(10s);
    const std::int64_t after = ProcessMemory::residentBytes().value();
    const std::uint64_t framesAfter = recording().intake().emittedFrames();

    // The slot holds one preview; a queue of them for the main thread grew
    // by over 100 MB here, the slot by a few.
    EXPECT_LT(after - before, std::int64_t(40) << 20) << "grew from " << (before >> 20) << " MB to " << (after >> 20) << " MB";
    EXPECT_GT(framesAfter - framesBefore, 200u) << "the frame path waited for the main thread";
}

} // namespace
} // namespace kestrin
