#pragma once

#include "platform/V4L2Camera.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrin {

// One control of a video device as VIDIOC_QUERYCTRL describes it, with what
// queryV4L2Control leaves out: its kind, name and whether it may be set.
struct V4L2Control {
    std::uint32_t id = 0;
    std::uint32_t type = 0; // V4L2_CTRL_TYPE_*
    std::string name;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
    bool readOnly = false;
};

// The control when the device has it and lets it be used; none when the
// driver does not know it, marks it disabled, or answers a range that makes
// no sense (maximum below minimum).
std::optional<V4L2Control> describeV4L2Control(V4L2Ioctl& device, std::uint32_t id);

// Whether a menu control offers the entry (VIDIOC_QUERYMENU).
bool v4l2MenuHasEntry(V4L2Ioctl& device, std::uint32_t id, std::uint32_t index);

// The value moved into the control's range and onto its steps from the minimum.
std::int32_t clampedV4L2Value(const V4L2Control& control, std::int64_t value);

// Sets the control (setV4L2Control, VIDIOC_S_CTRL), clamped as above. Nothing is sent
// when the device lacks the control or it is read-only; false then, and
// when the driver refuses the value.
bool applyV4L2Control(V4L2Ioctl& device, std::uint32_t id, std::int64_t value);

// The current value through VIDIOC_G_CTRL; none when the device lacks it.
std::optional<std::int32_t> currentV4L2Control(V4L2Ioctl& device, std::uint32_t id);

} // namespace kestrin
