#include "platform/V4L2Controls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>

namespace kestrin {

std::optional<V4L2Control> describeV4L2Control(V4L2Ioctl& device, std::uint32_t id) {
    v4l2_queryctrl query{};
    query.id = id;
    if (device.call(VIDIOC_QUERYCTRL, &query) != 0) return std::nullopt;
    // A driver may answer the next control for a flagged id: only this one counts.
    if (query.id != id || (query.flags & V4L2_CTRL_FLAG_DISABLED) != 0) return std::nullopt;
    if (query.maximum < query.minimum) return std::nullopt;
    V4L2Control control;
    control.id = id;
    control.type = query.type;
    control.name.assign(reinterpret_cast<const char*>(query.name), strnlen(reinterpret_cast<const char*>(query.name), sizeof query.name));
    control.minimum = query.minimum;
    control.maximum = query.maximum;
    control.step = query.step > 0 ? query.step : 1;
    control.defaultValue = query.default_value;
    control.readOnly = (query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED)) != 0;
    return control;
}

bool v4l2MenuHasEntry(V4L2Ioctl& device, std::uint32_t id, std::uint32_t index) {
    v4l2_querymenu menu{};
    menu.id = id;
    menu.index = index;
    return device.call(VIDIOC_QUERYMENU, &menu) == 0;
}

std::int32_t clampedV4L2Value(const V4L2Control& control, std::int64_t value) {
    const std::int64_t low = control.minimum;
    const std::int64_t high = control.maximum;
    std::int64_t v = std::clamp(value, low, high);
    const std::int64_t step = control.step > 0 ? control.step : 1;
    // Nearest step from the minimum, never past the maximum.
    const std::int64_t steps = (v - low + step / 2) / step;
    v = low + steps * step;
    if (v > high) v -= step;
    return static_cast<std::int32_t>(std::max(v, low));
}

bool applyV4L2Control(V4L2Ioctl& device, std::uint32_t id, std::int64_t value) {
    const auto control = describeV4L2Control(device, id);
    if (!control || control->readOnly) return false;
    return setV4L2Control(device, id, clampedV4L2Value(*control, value)) == 0;
}

std::optional<std::int32_t> currentV4L2Control(V4L2Ioctl& device, std::uint32_t id) {
    if (!describeV4L2Control(device, id)) return std::nullopt;
    v4l2_control get{};
    get.id = id;
    if (device.call(VIDIOC_G_CTRL, &get) != 0) return std::nullopt;
    return get.value;
}

} // namespace kestrin
