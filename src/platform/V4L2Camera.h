#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrin {

// The ioctl calls of one opened video device; tests answer them from
// recordings. Answers 0, or the errno of the failure.
class V4L2Ioctl {
public:
    virtual ~V4L2Ioctl() = default;
    virtual int call(unsigned long request, void* argument) = 0;
};

// An opened /dev/video node.
class V4L2DeviceFile : public V4L2Ioctl {
public:
    // None with the errno when it does not open.
    static std::variant<std::unique_ptr<V4L2DeviceFile>, int> open(const std::string& path);
    ~V4L2DeviceFile() override;
    int call(unsigned long request, void* argument) override;
    int descriptor() const { return fd_; }

private:
    explicit V4L2DeviceFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A time per frame as V4L2 gives it: numerator / denominator seconds.
struct V4L2Fraction {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    friend bool operator==(const V4L2Fraction&, const V4L2Fraction&) = default;
};

// One supported range of times per frame; a discrete interval has both ends equal.
struct V4L2FrameIntervalRange {
    V4L2Fraction shortest; // the highest rate
    V4L2Fraction longest;
    friend bool operator==(const V4L2FrameIntervalRange&, const V4L2FrameIntervalRange&) = default;
};

// One pixel format at one size with its frame intervals.
struct V4L2Format {
    std::uint32_t pixelFormat = 0; // V4L2 fourcc, first character in the low byte
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<V4L2FrameIntervalRange> intervals;
    friend bool operator==(const V4L2Format&, const V4L2Format&) = default;
};

struct V4L2DeviceDescription {
    std::string card;
    std::string busInfo;
    std::string driver;
    std::vector<V4L2Format> formats; // the device's order of pixel formats, then sizes
};

// Reads capability, formats, sizes and intervals. A node that cannot capture
// video is refused with the reason. Answers that make no sense are left out:
// a stepwise size range with a zero step (other than a single size), a size of
// zero, an interval with a zero field, a pixel format with no usable size.
// Stepwise and continuous size ranges give the common sizes within the range
// that the steps reach, and the range's two ends.
std::variant<V4L2DeviceDescription, std::string> readV4L2Device(V4L2Ioctl& device);

// A V4L2 pixel format as a media subtype (first character in the top byte):
// NV12 '420v', YUYV 'yuvs', UYVY '2vuy', MJPEG 'dmb1'; any other keeps its
// characters.
std::uint32_t v4l2MediaSubtype(std::uint32_t pixelFormat);
// The other way: the V4L2 pixel format a media subtype stands for.
std::uint32_t v4l2PixelFormat(std::uint32_t mediaSubtype);

// The format's fourcc as text ("YUYV").
std::string v4l2FourccText(std::uint32_t pixelFormat);

// Sets the pixel format and size; the format the driver took (it may adjust
// the size), or the errno.
std::variant<V4L2Format, int> setV4L2Format(V4L2Ioctl& device, std::uint32_t pixelFormat, std::uint32_t width,
                                            std::uint32_t height);
// Sets the time per frame (1001/30000 for 29.97 fps); the interval the driver
// took, or the errno. A zero field is refused with EINVAL without a call.
std::variant<V4L2Fraction, int> setV4L2FrameInterval(V4L2Ioctl& device, V4L2Fraction timePerFrame);

} // namespace kestrin
