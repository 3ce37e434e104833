/*
 * Checks the mapping from degrees to image orientation, then how CaptureDeviceRotation follows a
 * camera's preview and capture angles. The fixture's factory hands it a FakeCoordinator, through
 * which a test turns the camera by calling the stored callbacks. What the rotation passes on is
 * collected in Delegate, while its stored angles and orientation are read directly.
 */
#include "models/capture/CaptureDeviceRotation.h"

#include <gtest/gtest.h>


#include <cmath>
#include <map>

namespace kestrin {
namespace {

TEST(ImageOrientation, FromRotationDegrees) {
    using O = ImageOrientation;
    // Angles wrap around in both directions: -90 equals 270 and gives left, 450 equals 90 and
    // gives right. Anything that is not a quarter turn, such as 45, NaN or infinity, falls back to
    // up.
    const struct {
        double degrees;
        O orientation;
    } cases[] = {{0, O::up},     {90, O::right}, {180, O::down},  {270, O::left},  {-90, O::left},
                 {-180, O::down}, {-270, O::right}, {360, O::up}, {450, O::right}, {45, O::up},
                 {-720, O::up},  {std::nan(""), O::up}, {INFINITY, O::up}};
    for (const auto& c : cases) {
        EXPECT_EQ(imageOrientation(c.degrees), c.orientation) << c.degrees;
    }
}

// A coordinator whose angles the test turns.
struct FakeCoordinator : RotationCoordinator {
    double preview = 0;
    double capture = 0;
    // Tests call these directly to play a turn. The new angle travels as the argument, and the
    // preview and capture fields keep their first values.
    std::function<void(double)> previewChanged;
    std::function<void(double)> captureChanged;
    int* alive = nullptr;

    double videoRotationAngleForHorizonLevelPreview() const override { return preview; }
    double videoRotationAngleForHorizonLevelCapture() const override { return capture; }
    Token observePreviewAngle(std::function<void(double)> changed) override {
        previewChanged = std::move(changed);
        // The token points to nothing but still owns its deleter, which runs when the last copy
        // goes and ends the observation. It tests as false even while active. The deleter uses
        // this coordinator, so the token must be released before the coordinator is destroyed.
        return std::shared_ptr<void>(nullptr, [this](void*) { previewChanged = nullptr; });
    }
    Token observeCaptureAngle(std::function<void(double)> changed) override {
        captureChanged = std::move(changed);
        return std::shared_ptr<void>(nullptr, [this](void*) { captureChanged = nullptr; });
    }
};

struct Delegate : CaptureDeviceRotationDelegate {
    std::vector<double> told;
    void captureRotationAngleDidChange(double angle) override { told.push_back(angle); }
};

class Rotation : public ::testing::Test {
protected:
    // Angles per camera id; the last made coordinator is kept for turning.
    std::map<QString, std::pair<double, double>> angles;
    // Not owned: the rotation holds the coordinator, so this is valid only until that lets go of
    // it.
    FakeCoordinator* current = nullptr;
    std::vector<const void*> layersSeen;
    Delegate delegate;
    // Declared last so that it is destroyed first: its factory uses the members above through
    // this, and it is given a pointer to the delegate.
    CaptureDeviceRotation rotation{[this](const QString& id, const void* layer) -> std::unique_ptr<RotationCoordinator> {
        layersSeen.push_back(layer);
        auto made = std::make_unique<FakeCoordinator>();
        // An ID without an entry gets {0, 0} here, since operator[] inserts a default pair.
        made->preview = angles[id].first;
        made->capture = angles[id].second;
        current = made.get();
        return made;
    }};
    void SetUp() override { rotation.setDelegate(&delegate); }
};

TEST_F(Rotation, ConfigureFollowsTheFirstAnglesAndLaterPreviewChanges) {
    angles[QStringLiteral("cam")] = {90, 0};
    rotation.configure(QStringLiteral("cam"));
    // Preview minus capture: 90 - 0 = 90, which maps to right.
    EXPECT_EQ(rotation.previewCaptureRelativeAngle(), 90);
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::right);
    EXPECT_EQ(delegate.told, std::vector<double>{90});

    current->previewChanged(180);
    EXPECT_EQ(delegate.told, (std::vector<double>{90, 180}));
    EXPECT_EQ(rotation.previewRotationAngle(), 180);
    // Still 90 although preview minus capture is now 180: the relative angle is taken on
    // configuring and does not follow later preview turns.
    EXPECT_EQ(rotation.previewCaptureRelativeAngle(), 90);
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::right);

    // A capture angle alone is stored and told to nobody.
    current->captureChanged(270);
    EXPECT_EQ(rotation.captureRotationAngle(), 270);
    EXPECT_EQ(delegate.told.size(), 2u);

    // The same camera again: nothing.
    rotation.configure(QStringLiteral("cam"));
    EXPECT_EQ(delegate.told.size(), 2u);
    EXPECT_EQ(rotation.captureRotationAngle(), 270);
}

TEST_F(Rotation, AnotherCameraStartsAfreshAndEndsTheOldObservations) {
    angles[QStringLiteral("a")] = {90, 0};
    angles[QStringLiteral("b")] = {0, 90};
    rotation.configure(QStringLiteral("a"));
    auto* first = current;
    rotation.configure(QStringLiteral("b"));
    // 0 - 90 = -90, which maps to left.
    EXPECT_EQ(rotation.previewCaptureRelativeAngle(), -90);
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::left);
    EXPECT_EQ(rotation.captureRotationAngle(), 90);
    EXPECT_FALSE(first == current);
    ASSERT_TRUE(current->previewChanged);
}

TEST_F(Rotation, ResetTellsZeroAndKeepsTheOrientation) {
    angles[QStringLiteral("cam")] = {90, 0};
    rotation.configure(QStringLiteral("cam"));
    auto* coordinator = current;
    rotation.reset();
    EXPECT_EQ(delegate.told.back(), 0);
    // The orientation is settled from the relative angle of 90 before that is cleared, so it
    // outlives the first reset. The second reset finds no relative angle, computes 0 - 0 and gives
    // up.
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::right);
    EXPECT_EQ(rotation.previewRotationAngle(), 0);
    EXPECT_EQ(rotation.captureRotationAngle(), 0);
    EXPECT_FALSE(rotation.previewCaptureRelativeAngle());
    EXPECT_FALSE(rotation.isFollowing());
    EXPECT_FALSE(rotation.device());
    (void)coordinator;

    // Idle: the relative angle comes from 0 minus the capture angle.
    rotation.reset();
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::up);
    // After a reset the same camera is followed again.
    rotation.configure(QStringLiteral("cam"));
    // Configuring the same ID is ignored only while it is followed; the reset cleared the device,
    // so this call starts over.
    EXPECT_TRUE(rotation.isFollowing());
    EXPECT_EQ(delegate.told.back(), 90);
}

TEST_F(Rotation, LayerNotifiesOnlyOnChangeAndReachesTheNextCoordinator) {
    int notified = 0;
    QObject::connect(&rotation, &CaptureDeviceRotation::layerChanged, [&] { ++notified; });
    // Only the address matters; the layer is passed on as an opaque pointer.
    int layer = 0;
    rotation.updateLayer(nullptr);
    // The layer is null from the start, so setting null is no change.
    EXPECT_EQ(notified, 0);
    rotation.updateLayer(&layer);
    rotation.updateLayer(&layer);
    EXPECT_EQ(notified, 1);
    rotation.configure(QStringLiteral("cam"));
    // A single entry also shows that updating the layer with no camera configured creates no
    // coordinator.
    EXPECT_EQ(layersSeen, std::vector<const void*>{&layer});
}

TEST(FixedRotation, ReportsTheMountAngle) {
    Delegate delegate;
    CaptureDeviceRotation rotation(fixedRotationCoordinatorFactory(180));
    rotation.setDelegate(&delegate);
    rotation.configure(QStringLiteral("cam"));
    EXPECT_EQ(delegate.told, std::vector<double>{180});
    // Preview and capture turn alike, so recorded frames need no turn of their own.
    EXPECT_EQ(rotation.presentationOrientation(), ImageOrientation::up);
}

} // namespace
} // namespace kestrin
