#include "platform/V4L2Camera.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kestrin {

namespace {

// A broken driver that never ends a list must not hang discovery.
constexpr std::uint32_t enumerationLimit = 1024;

struct Size {
    std::uint32_t width;
    std::uint32_t height;
    friend bool operator==(const Size&, const Size&) = default;
};

constexpr Size commonSizes[] = {
    {160, 120},  {320, 240},   {640, 360},   {640, 480},   {800, 600},   {1024, 576},  {1024, 768},
    {1280, 720}, {1280, 960},  {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160},
};

template <std::size_t N>
std::string text(const __u8 (&field)[N]) {
    const auto* chars = reinterpret_cast<const char*>(field);
    return std::string(chars, strnlen(chars, N));
}

bool reaches(std::uint32_t value, std::uint32_t min, std::uint32_t max, std::uint32_t step) {
    return value >= min && value <= max && (value - min) % step == 0;
}

std::vector<Size> sizesOf(V4L2Ioctl& device, std::uint32_t pixelFormat) {
    std::vector<Size> sizes;
    for (std::uint32_t index = 0; index < enumerationLimit; ++index) {
        v4l2_frmsizeenum entry{};
        entry.index = index;
        entry.pixel_format = pixelFormat;
        if (device.call(VIDIOC_ENUM_FRAMESIZES, &entry) != 0)
            break;
        if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            const Size size{entry.discrete.width, entry.discrete.height};
            if (size.width && size.height && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
                sizes.push_back(size);
            continue;
        }
        // Stepwise or continuous: one entry describes the whole range.
        const auto& range = entry.stepwise;
        std::uint32_t stepWidth = entry.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : range.step_width;
        std::uint32_t stepHeight = entry.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : range.step_height;
        if (range.min_width == 0 || range.min_height == 0 || range.max_width < range.min_width ||
            range.max_height < range.min_height)
            break;
        // A zero step only makes sense for a range of one size.
        if (stepWidth == 0) {
            if (range.min_width != range.max_width)
                break;
            stepWidth = 1;
        }
        if (stepHeight == 0) {
            if (range.min_height != range.max_height)
                break;
            stepHeight = 1;
        }
        std::vector<Size> candidates{{range.min_width, range.min_height}};
        candidates.insert(candidates.end(), std::begin(commonSizes), std::end(commonSizes));
        candidates.push_back({range.max_width, range.max_height});
        for (const Size& size : candidates) {
            if (reaches(size.width, range.min_width, range.max_width, stepWidth) &&
                reaches(size.height, range.min_height, range.max_height, stepHeight) &&
                std::find(sizes.begin(), sizes.end(), size) == sizes.end())
                sizes.push_back(size);
        }
        break;
    }
    return sizes;
}

bool usable(const v4l2_fract& f) { return f.numerator != 0 && f.denominator != 0; }

// None when the size has intervals but none usable; an empty list when the
// driver does not enumerate intervals at all.
std::optional<std::vector<V4L2FrameIntervalRange>> intervalsOf(V4L2Ioctl& device, std::uint32_t pixelFormat,
                                                                Size size) {
    std::vector<V4L2FrameIntervalRange> intervals;
    bool answered = false;
    for (std::uint32_t index = 0; index < enumerationLimit; ++index) {
        v4l2_frmivalenum entry{};
        entry.index = index;
        entry.pixel_format = pixelFormat;
        entry.width = size.width;
        entry.height = size.height;
        if (device.call(VIDIOC_ENUM_FRAMEINTERVALS, &entry) != 0)
            break;
        answered = true;
        if (entry.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (usable(entry.discrete)) {
                const V4L2Fraction f{entry.discrete.numerator, entry.discrete.denominator};
                const V4L2FrameIntervalRange range{f, f};
                if (std::find(intervals.begin(), intervals.end(), range) == intervals.end())
                    intervals.push_back(range);
            }
            continue;
        }
        const auto& range = entry.stepwise;
        if (usable(range.min) && usable(range.max))
            intervals.push_back({{range.min.numerator, range.min.denominator},
                                 {range.max.numerator, range.max.denominator}});
        break;
    }
    if (answered && intervals.empty())
        return std::nullopt;
    return intervals;
}

} // namespace

std::variant<std::unique_ptr<V4L2DeviceFile>, int> V4L2DeviceFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    return std::unique_ptr<V4L2DeviceFile>(new V4L2DeviceFile(fd));
}

V4L2DeviceFile::~V4L2DeviceFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

int V4L2DeviceFile::call(unsigned long request, void* argument) {
    int rc;
    do {
        rc = ::ioctl(fd_, request, argument);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

std::variant<V4L2DeviceDescription, std::string> readV4L2Device(V4L2Ioctl& device) {
    v4l2_capability capability{};
    if (const int error = device.call(VIDIOC_QUERYCAP, &capability); error != 0)
        return std::string("not a video device: ") + std::strerror(error);
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
        return std::string("the device does not capture video");
    if (!(caps & V4L2_CAP_STREAMING))
        return std::string("the device does not stream");

    V4L2DeviceDescription description;
    description.card = text(capability.card);
    description.busInfo = text(capability.bus_info);
    description.driver = text(capability.driver);
    for (std::uint32_t index = 0; index < enumerationLimit; ++index) {
        v4l2_fmtdesc format{};
        format.index = index;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (device.call(VIDIOC_ENUM_FMT, &format) != 0)
            break;
        for (const Size& size : sizesOf(device, format.pixelformat)) {
            auto intervals = intervalsOf(device, format.pixelformat, size);
            if (!intervals)
                continue;
            description.formats.push_back({format.pixelformat, size.width, size.height, std::move(*intervals)});
        }
    }
    return description;
}

namespace {

constexpr std::uint32_t code(const char (&c)[5]) {
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// V4L2 pixel formats and the media subtypes they are known by.
constexpr std::pair<std::uint32_t, std::uint32_t> namedFormats[] = {
    {V4L2_PIX_FMT_NV12, code("420v")},
    {V4L2_PIX_FMT_YUYV, code("yuvs")},
    {V4L2_PIX_FMT_UYVY, code("2vuy")},
    {V4L2_PIX_FMT_MJPEG, code("dmb1")},
};

// V4L2 puts the first character in the low byte; the same swap goes both ways.
constexpr std::uint32_t byteSwapped(std::uint32_t value) {
    return ((value & 0xff) << 24) | ((value & 0xff00) << 8) | ((value >> 8) & 0xff00) | (value >> 24);
}

} // namespace

std::uint32_t v4l2MediaSubtype(std::uint32_t pixelFormat) {
    for (const auto& [format, subtype] : namedFormats)
        if (format == pixelFormat) return subtype;
    return byteSwapped(pixelFormat);
}

std::uint32_t v4l2PixelFormat(std::uint32_t mediaSubtype) {
    for (const auto& [format, subtype] : namedFormats)
        if (subtype == mediaSubtype) return format;
    return byteSwapped(mediaSubtype);
}

std::string v4l2FourccText(std::uint32_t pixelFormat) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((pixelFormat >> (8 * i)) & 0xff);
        text.push_back(c >= 32 && c <= 126 ? c : '?');
    }
    return text;
}

std::variant<V4L2Format, int> setV4L2Format(V4L2Ioctl& device, std::uint32_t pixelFormat, std::uint32_t width,
                                            std::uint32_t height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (const int error = device.call(VIDIOC_S_FMT, &format); error != 0)
        return error;
    return V4L2Format{format.fmt.pix.pixelformat, format.fmt.pix.width, format.fmt.pix.height, {}};
}

std::variant<V4L2Fraction, int> setV4L2FrameInterval(V4L2Ioctl& device, V4L2Fraction timePerFrame) {
    if (timePerFrame.numerator == 0 || timePerFrame.denominator == 0)
        return EINVAL;
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe = {timePerFrame.numerator, timePerFrame.denominator};
    if (const int error = device.call(VIDIOC_S_PARM, &parameters); error != 0)
        return error;
    const auto& taken = parameters.parm.capture.timeperframe;
    if (!usable(taken))
        return EINVAL;
    return V4L2Fraction{taken.numerator, taken.denominator};
}

} // namespace kestrin
