#include "brellow/V4L2VideoDevice.h"

#include "platform/V4L2Camera.h"

#include <linux/videodev2.h>

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace brellow {

namespace {

constexpr std::int64_t largestSide = 16384;

VideoSample::Plane& addPlane(VideoSample& sample, std::int64_t rowBytes, std::int64_t rows) {
    VideoSample::Plane plane;
    plane.stride = rowBytes;
    plane.rowBytes = rowBytes;
    plane.rows = rows;
    plane.bytes.resize(static_cast<std::size_t>(rowBytes * rows));
    sample.planes.push_back(std::move(plane));
    return sample.planes.back();
}

// Rows of rowBytes each, stride apart in the source, packed in the plane.
void copyRows(const std::uint8_t* from, std::int64_t stride, VideoSample::Plane& plane) {
    for (std::int64_t row = 0; row < plane.rows; ++row)
        std::memcpy(plane.bytes.data() + row * plane.rowBytes, from + row * stride,
                    static_cast<std::size_t>(plane.rowBytes));
}

// The bytes per line of a packed or planar frame, checked against the bytes
// it must hold; none when the driver's answer or the frame is too short.
std::optional<std::int64_t> lineBytes(const kestrin::V4L2StreamFrame& frame, std::int64_t minimum,
                                      std::int64_t rowsNeeded) {
    const std::int64_t line = frame.bytesPerLine ? frame.bytesPerLine : minimum;
    if (line < minimum)
        return std::nullopt;
    // The last row needs only its own bytes, not a whole stride.
    if (std::int64_t(frame.bytesUsed) < line * (rowsNeeded - 1) + minimum)
        return std::nullopt;
    return line;
}

// Full-range samples in the video range: luma 0-255 to 16-235, chroma to 16-240.
using LevelTable = std::array<std::uint8_t, 256>;
LevelTable narrowed(int span) {
    LevelTable table{};
    for (int value = 0; value < 256; ++value)
        table[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(16 + (value * span + 127) / 255);
    return table;
}
const LevelTable& videoRangeLuma() {
    static const LevelTable table = narrowed(219);
    return table;
}
const LevelTable& videoRangeChroma() {
    static const LevelTable table = narrowed(224);
    return table;
}

} // namespace

// The decoder.

V4L2FrameDecoder::V4L2FrameDecoder() : jpeg_(tjInitDecompress()) {}

V4L2FrameDecoder::~V4L2FrameDecoder() {
    if (jpeg_)
        tjDestroy(jpeg_);
}

VideoSampleRef V4L2FrameDecoder::sample(const kestrin::V4L2StreamFrame& frame) {
    const std::int64_t w = frame.width;
    const std::int64_t h = frame.height;
    // NV12 and the 4:2:2 layouts pair pixels; the capture source's buffers refuse odd sizes.
    if (!frame.data || w <= 0 || h <= 0 || w > largestSide || h > largestSide || w % 2 || h % 2)
        return nullptr;
    auto out = std::make_shared<VideoSample>();
    out->width = static_cast<std::int32_t>(w);
    out->height = static_cast<std::int32_t>(h);
    out->hostTimeNanoseconds = frame.hostTimeNanoseconds;
    out->durationNanoseconds = frame.durationNanoseconds;
    // Planes are filled through references: no reallocation between them.
    out->planes.reserve(2);

    switch (frame.pixelFormat) {
    case V4L2_PIX_FMT_NV12: {
        // One buffer: the luma rows, then h/2 rows of Cb Cr pairs at the same stride.
        const auto line = lineBytes(frame, w, h + h / 2);
        if (!line)
            return nullptr;
        out->mediaSubType = fourCharacterCode("420v");
        copyRows(frame.data, *line, addPlane(*out, w, h));
        copyRows(frame.data + *line * h, *line, addPlane(*out, w, h / 2));
        return out;
    }
    case V4L2_PIX_FMT_UYVY: {
        const auto line = lineBytes(frame, 2 * w, h);
        if (!line)
            return nullptr;
        out->mediaSubType = fourCharacterCode("2vuy");
        copyRows(frame.data, *line, addPlane(*out, 2 * w, h));
        return out;
    }
    case V4L2_PIX_FMT_YUYV: {
        const auto line = lineBytes(frame, 2 * w, h);
        if (!line)
            return nullptr;
        out->mediaSubType = fourCharacterCode("420v");
        auto& y = addPlane(*out, w, h);
        auto& uv = addPlane(*out, w, h / 2);
        if (libyuv::YUY2ToNV12(frame.data, static_cast<int>(*line), y.bytes.data(), static_cast<int>(w),
                               uv.bytes.data(), static_cast<int>(w), static_cast<int>(w), static_cast<int>(h)) != 0)
            return nullptr;
        return out;
    }
    case V4L2_PIX_FMT_MJPEG: {
        if (!jpeg_ || frame.bytesUsed == 0)
            return nullptr;
        int jw = 0, jh = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(jpeg_, frame.data, frame.bytesUsed, &jw, &jh, &subsampling, &colorspace) != 0)
            return nullptr;
        // A picture of another size than the format would not fit the buffers.
        if (jw != w || jh != h || (colorspace != TJCS_YCbCr && colorspace != TJCS_GRAY))
            return nullptr;
        const bool gray = subsampling == TJSAMP_GRAY;
        const int components = gray ? 1 : 3;
        auto& planes = planes_;
        unsigned char* targets[3] = {};
        int strides[3] = {};
        int widths[3] = {}, heights[3] = {};
        for (int c = 0; c < components; ++c) {
            widths[c] = tjPlaneWidth(c, jw, subsampling);
            heights[c] = tjPlaneHeight(c, jh, subsampling);
            if (widths[c] <= 0 || heights[c] <= 0)
                return nullptr;
            strides[c] = widths[c];
            planes[c].resize(static_cast<std::size_t>(widths[c]) * static_cast<std::size_t>(heights[c]));
            targets[c] = planes[c].data();
        }
        // A damaged frame that still decodes (a warning) is delivered; an error is not.
        if (tjDecompressToYUVPlanes(jpeg_, frame.data, frame.bytesUsed, targets, jw, strides, jh, 0) != 0 &&
            tjGetErrorCode(jpeg_) != TJERR_WARNING)
            return nullptr;
        // JPEG samples use the full range; every other camera picture, and
        // everything after the session, the video range: the levels are
        // narrowed here so that the picture is recorded as it was seen.
        out->mediaSubType = fourCharacterCode("420v");
        auto& y = addPlane(*out, w, h);
        auto& uv = addPlane(*out, w, h / 2);
        libyuv::CopyPlane(planes[0].data(), strides[0], y.bytes.data(), static_cast<int>(w), static_cast<int>(w),
                          static_cast<int>(h));
        for (auto& sample : y.bytes)
            sample = videoRangeLuma()[sample];
        if (gray) {
            std::fill(uv.bytes.begin(), uv.bytes.end(), std::uint8_t(128));
            return out;
        }
        // Any chroma subsampling down (or up) to 4:2:0, then interleaved.
        const int cw = static_cast<int>(w / 2);
        const int ch = static_cast<int>(h / 2);
        auto& u = u_;
        auto& v = v_;
        u.resize(static_cast<std::size_t>(cw) * ch);
        v.resize(u.size());
        libyuv::ScalePlane(planes[1].data(), strides[1], widths[1], heights[1], u.data(), cw, cw, ch,
                           libyuv::kFilterBox);
        libyuv::ScalePlane(planes[2].data(), strides[2], widths[2], heights[2], v.data(), cw, cw, ch,
                           libyuv::kFilterBox);
        libyuv::MergeUVPlane(u.data(), cw, v.data(), cw, uv.bytes.data(), static_cast<int>(w), cw, ch);
        for (auto& sample : uv.bytes)
            sample = videoRangeChroma()[sample];
        return out;
    }
    default: return nullptr;
    }
}

// The device.

V4L2VideoDevice::V4L2VideoDevice(DiscoveredVideoDevice device, std::unique_ptr<kestrin::V4L2StreamingDevice> file)
    : device_(std::move(device)), stream_(std::move(file)) {
    // The format the camera is set to now when it is one of the listed ones,
    // else the first listed.
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (stream_.device().call(VIDIOC_G_FMT, &current) == 0) {
        for (const auto& format : device_.formats) {
            if (kestrin::v4l2PixelFormat(format.mediaSubType) == current.fmt.pix.pixelformat &&
                format.width == current.fmt.pix.width && format.height == current.fmt.pix.height) {
                active_ = format;
                break;
            }
        }
    }
    if (!active_ && !device_.formats.empty())
        active_ = device_.formats.front();
}

V4L2VideoDevice::~V4L2VideoDevice() { stopDelivery(); }

std::optional<std::string> V4L2VideoDevice::lockForConfiguration() {
    v4l2_priority priority = V4L2_PRIORITY_RECORD;
    const int error = stream_.device().call(VIDIOC_S_PRIORITY, &priority);
    if (error == ENOTTY || error == EINVAL)
        return std::nullopt;
    if (error != 0)
        return std::string("another application holds the camera's settings: ") + std::strerror(error);
    std::lock_guard guard(lock_);
    prioritized_ = true;
    return std::nullopt;
}

void V4L2VideoDevice::unlockForConfiguration() {
    {
        std::lock_guard guard(lock_);
        if (!prioritized_)
            return;
        prioritized_ = false;
    }
    v4l2_priority priority = V4L2_PRIORITY_DEFAULT;
    (void)stream_.device().call(VIDIOC_S_PRIORITY, &priority);
}

std::optional<CaptureVideoFormat> V4L2VideoDevice::activeFormat() const {
    std::lock_guard guard(lock_);
    return active_;
}

std::optional<FrameDuration> V4L2VideoDevice::frameDuration() const {
    std::lock_guard guard(lock_);
    return duration_;
}

void V4L2VideoDevice::setActiveFormat(const CaptureVideoFormat& format) {
    bool delivering = false;
    {
        std::lock_guard guard(lock_);
        if (active_ == format)
            return;
        active_ = format;
        delivering = delivering_ && !ended_;
    }
    if (delivering)
        restartWhileDelivering();
}

void V4L2VideoDevice::setFrameDuration(FrameDuration duration) {
    bool delivering = false;
    {
        std::lock_guard guard(lock_);
        if (duration_ == duration)
            return;
        duration_ = duration;
        delivering = delivering_ && !ended_;
    }
    if (delivering)
        restartWhileDelivering();
}

void V4L2VideoDevice::restartWhileDelivering() {
    // A format the camera refuses ends delivery as a runtime failure.
    if (auto error = restart()) {
        {
            std::lock_guard guard(lock_);
            delivering_ = false;
        }
        reportEnd({false, *error});
    }
}

void V4L2VideoDevice::reportEnd(const DeliveryEnd& end) {
    if (ended_.exchange(true))
        return;
    if (onEnd_)
        onEnd_(end);
}

std::optional<std::string> V4L2VideoDevice::startDelivery(std::function<void(VideoSampleRef)> onSample,
                                                          std::function<void(const DeliveryEnd&)> onEnd) {
    stream_.stop();
    onSample_ = std::move(onSample);
    onEnd_ = std::move(onEnd);
    ended_ = false;
    auto error = restart();
    std::lock_guard guard(lock_);
    delivering_ = !error;
    return error;
}

void V4L2VideoDevice::stopDelivery() {
    {
        std::lock_guard guard(lock_);
        delivering_ = false;
    }
    stream_.stop();
}

std::optional<std::string> V4L2VideoDevice::restart() {
    kestrin::V4L2StreamFormat format;
    {
        std::lock_guard guard(lock_);
        if (!active_)
            return std::string("the camera lists no format");
        format.pixelFormat = kestrin::v4l2PixelFormat(active_->mediaSubType);
        format.width = static_cast<std::uint32_t>(active_->width);
        format.height = static_cast<std::uint32_t>(active_->height);
        // value / timescale seconds is V4L2's numerator / denominator.
        if (duration_ && duration_->value > 0 && duration_->timescale > 0 && duration_->value <= UINT32_MAX)
            format.timePerFrame = {static_cast<std::uint32_t>(duration_->value),
                                   static_cast<std::uint32_t>(duration_->timescale)};
    }
    // The decoder lives with the handler, on the stream's thread only.
    auto decoder = std::make_shared<V4L2FrameDecoder>();
    return stream_.start(
        format,
        // The stream's thread is joined before the device goes.
        [this, decoder, onSample = onSample_](const kestrin::V4L2StreamFrame& frame) {
            if (auto sample = decoder->sample(frame)) {
                if (onSample)
                    onSample(std::move(sample));
            } else {
                dropped_.fetch_add(1);
            }
        },
        [this](int error) {
            reportEnd({error == ENODEV, std::string("the camera stopped streaming: ") + std::strerror(error)});
        });
}

} // namespace brellow
