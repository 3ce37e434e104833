/*
 * Checks how single camera controls are described, clamped, set and read, using a fake device that
 * records the values it is sent. Each test adds the controls it needs with their range, step,
 * flags and type. Whatever is not added stands for a control the camera lacks.
 */
#include "platform/V4L2Controls.h"

#include "support/FakeV4L2Controls.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Sets = std::vector<std::pair<std::uint32_t, std::int32_t>>;

TEST(V4L2ControlsTest, ControlsTheDeviceCannotUseAreLeftOut) {
    test::FakeV4L2Controls device;
    device.add(V4L2_CID_BRIGHTNESS, 0, 255);
    device.add(V4L2_CID_CONTRAST, 0, 255, 1, V4L2_CTRL_FLAG_DISABLED);
    // The minimum is above the maximum, so no value could be valid.
    device.add(V4L2_CID_SATURATION, 10, 5);
    // A driver that answers another control for the id asked.
    device.add(V4L2_CID_HUE, 0, 10).query.id = V4L2_CID_GAMMA;

    const auto brightness = describeV4L2Control(device, V4L2_CID_BRIGHTNESS);
    ASSERT_TRUE(brightness);
    EXPECT_EQ(brightness->maximum, 255);
    EXPECT_EQ(brightness->name, "control");
    EXPECT_FALSE(describeV4L2Control(device, V4L2_CID_CONTRAST));
    EXPECT_FALSE(describeV4L2Control(device, V4L2_CID_SATURATION));
    EXPECT_FALSE(describeV4L2Control(device, V4L2_CID_HUE));
    EXPECT_FALSE(describeV4L2Control(device, V4L2_CID_SHARPNESS));
}

TEST(V4L2ControlsTest, ValuesAreMovedIntoTheRangeAndOntoItsSteps) {
    V4L2Control control;
    control.minimum = 3;
    control.maximum = 250;
    control.step = 10;
    // Steps count from the minimum, so the valid values are 3, 13, 23 and so on up to 243. 7 is 4
    // above 3 and goes down, while 8 is exactly half a step above and goes up to 13. 250 would
    // round to 253, which is past the maximum, so it falls back to 243. The last value needs 64
    // bits and must be limited before it is narrowed.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {-100, 3}, {3, 3}, {7, 3}, {8, 13}, {126, 123}, {249, 243}, {250, 243}, {1LL << 40, 243},
    };
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(clampedV4L2Value(control, asked), expected);
    }
}

TEST(V4L2ControlsTest, SettingReachesOnlyControlsTheDeviceHasAndMaySet) {
    test::FakeV4L2Controls device;
    device.add(V4L2_CID_EXPOSURE_ABSOLUTE, 1, 5000);
    // 100 lies within the range and on a step, so the read-only flag alone causes the refusal
    // below.
    device.add(V4L2_CID_FOCUS_ABSOLUTE, 0, 250, 5, V4L2_CTRL_FLAG_READ_ONLY);

    EXPECT_TRUE(applyV4L2Control(device, V4L2_CID_EXPOSURE_ABSOLUTE, 9000));
    EXPECT_FALSE(applyV4L2Control(device, V4L2_CID_FOCUS_ABSOLUTE, 100));
    EXPECT_FALSE(applyV4L2Control(device, V4L2_CID_ZOOM_ABSOLUTE, 100));
    // Only the one control that exists and may be set was sent, clamped.
    EXPECT_EQ(device.sets, (Sets{{V4L2_CID_EXPOSURE_ABSOLUTE, 5000}}));
    EXPECT_EQ(currentV4L2Control(device, V4L2_CID_EXPOSURE_ABSOLUTE), 5000);
    EXPECT_FALSE(currentV4L2Control(device, V4L2_CID_ZOOM_ABSOLUTE));

    device.refuseSets = EBUSY;
    EXPECT_FALSE(applyV4L2Control(device, V4L2_CID_EXPOSURE_ABSOLUTE, 20));
    // The refused value must not show up when the control is read back.
    EXPECT_EQ(currentV4L2Control(device, V4L2_CID_EXPOSURE_ABSOLUTE), 5000);
}

TEST(V4L2ControlsTest, MenuEntriesAreAskedOneByOne) {
    test::FakeV4L2Controls device;
    // The range runs from 0 to 3, but only 1 and 3 exist. A menu may have gaps, so being within
    // the range does not prove that an entry is there.
    device.add(V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, 0, V4L2_CTRL_TYPE_MENU).menu = {1, 3};
    EXPECT_TRUE(v4l2MenuHasEntry(device, V4L2_CID_EXPOSURE_AUTO, 3));
    EXPECT_FALSE(v4l2MenuHasEntry(device, V4L2_CID_EXPOSURE_AUTO, 0));
    EXPECT_FALSE(v4l2MenuHasEntry(device, V4L2_CID_FOCUS_AUTO, 1));
}

} // namespace
} // namespace kestrin
