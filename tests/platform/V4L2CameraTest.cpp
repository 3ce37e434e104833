/*
 * Feeds the V4L2 device reader from tables held in memory, so the mapping of driver answers can be
 * checked without a camera. The small builders make kernel structures, RecordedCamera serves them
 * one index at a time through the ioctl interface, and formatsOf() reads them back as formats.
 * Tests fill the tables before reading, and change single fields to play an odd or faulty driver.
 * The last test alone goes to the file system, for a node that does not exist.
 */
#include "platform/V4L2Camera.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

namespace kestrin {
namespace {

constexpr std::uint32_t yuyv = V4L2_PIX_FMT_YUYV;
constexpr std::uint32_t mjpg = V4L2_PIX_FMT_MJPEG;

// The index and pixel format stay zero here. RecordedCamera puts in the values of the request when
// it serves the entry.
v4l2_frmsizeenum discreteSize(std::uint32_t w, std::uint32_t h) {
    v4l2_frmsizeenum e{};
    e.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    e.discrete = {w, h};
    return e;
}
// The type is a parameter because stepwise and continuous ranges use the same structure but treat
// a zero step differently.
v4l2_frmsizeenum steppedSizes(__u32 type, std::uint32_t minW, std::uint32_t maxW, std::uint32_t stepW,
                              std::uint32_t minH, std::uint32_t maxH, std::uint32_t stepH) {
    v4l2_frmsizeenum e{};
    e.type = type;
    e.stepwise = {minW, maxW, stepW, minH, maxH, stepH};
    return e;
}
v4l2_frmivalenum discreteInterval(std::uint32_t n, std::uint32_t d) {
    v4l2_frmivalenum e{};
    e.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    e.discrete = {n, d};
    return e;
}
// The two ends are intervals, not rates: the minimum is the shortest time per frame and so the
// highest rate.
v4l2_frmivalenum intervalRange(v4l2_fract min, v4l2_fract max) {
    v4l2_frmivalenum e{};
    e.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
    e.stepwise = {min, max, {1, 1}};
    return e;
}

// A camera that answers from recorded tables; unlisted calls fail with EINVAL
// as a driver does past the end of a list.
struct RecordedCamera : V4L2Ioctl {
    // V4L2_CAP_DEVICE_CAPS says that device_caps is filled in. Without it the reader has to go by
    // this field alone.
    std::uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
    std::uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<std::uint32_t> pixelFormats;
    std::map<std::uint32_t, std::vector<v4l2_frmsizeenum>> sizes;
    // Keyed by pixel format, width and height, since a driver lists intervals for one exact size
    // of one format.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::vector<v4l2_frmivalenum>> intervals;
    // Returned for an interval that is not in the table. At index 0 EINVAL means that the driver
    // lists no intervals for that size.
    int intervalError = EINVAL;
    // Without a value the driver takes the interval as asked. With one it answers VIDIOC_S_PARM
    // with this instead, as real drivers may.
    std::optional<v4l2_fract> adjustedInterval;
    // Lets a test prove that a bad argument was refused before the driver was called.
    int calls = 0;

    // Gives the errno value as the result and 0 for success, unlike the system call, which returns
    // -1 and sets errno.
    int call(unsigned long request, void* argument) override {
        ++calls;
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto* cap = static_cast<v4l2_capability*>(argument);
            // The 16 bytes are the name, a zero byte and seven bytes of leftovers. A reader must
            // stop at the zero and report only "Desk Cam".
            std::memcpy(cap->card, "Desk Cam\0garbage", 16);
            std::memcpy(cap->bus_info, "usb-0000:00:14.0-2", 18); // fills no terminator on purpose below
            // With the whole field filled, a reader that looks for a terminator would run on into
            // the next field. It has to stop at the field's size.
            std::memset(cap->driver, 'x', sizeof cap->driver);     // 16 bytes, no terminator
            cap->capabilities = capabilities;
            cap->device_caps = deviceCaps;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto* f = static_cast<v4l2_fmtdesc*>(argument);
            if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= pixelFormats.size())
                return EINVAL;
            f->pixelformat = pixelFormats[f->index];
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto* s = static_cast<v4l2_frmsizeenum*>(argument);
            // A format without an entry gets an empty list here, so its first index already fails
            // with EINVAL.
            const auto& list = sizes[s->pixel_format];
            if (s->index >= list.size())
                return EINVAL;
            // Saved because the copy below overwrites the whole structure, and the table entries
            // carry zeros in these two fields.
            const auto index = s->index;
            const auto format = s->pixel_format;
            *s = list[index];
            s->index = index;
            s->pixel_format = format;
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto* i = static_cast<v4l2_frmivalenum*>(argument);
            auto found = intervals.find({i->pixel_format, i->width, i->height});
            if (found == intervals.end() || i->index >= found->second.size())
                return intervalError;
            auto answer = found->second[i->index];
            answer.index = i->index;
            answer.pixel_format = i->pixel_format;
            answer.width = i->width;
            answer.height = i->height;
            *i = answer;
            return 0;
        }
        case VIDIOC_S_PARM: {
            auto* p = static_cast<v4l2_streamparm*>(argument);
            if (adjustedInterval)
                p->parm.capture.timeperframe = *adjustedInterval;
            return 0;
        }
        case VIDIOC_S_FMT: {
            auto* f = static_cast<v4l2_format*>(argument);
            // Cuts an oversized request down instead of failing, as V4L2 drivers do. 3840x2160
            // comes back as 1920x1080, so callers must use the answer and not what they asked for.
            f->fmt.pix.width = std::min<std::uint32_t>(f->fmt.pix.width, 1920);
            f->fmt.pix.height = std::min<std::uint32_t>(f->fmt.pix.height, 1080);
            return 0;
        }
        // The errno a device gives for an ioctl it does not know.
        default: return ENOTTY;
        }
    }
};

// A single interval is held as a range whose two ends are equal.
V4L2FrameIntervalRange fixed(std::uint32_t n, std::uint32_t d) { return {{n, d}, {n, d}}; }

// For tests that care only about the formats. A refused device is recorded as a failure and gives
// an empty list, because std::get on the other alternative would throw.
std::vector<V4L2Format> formatsOf(RecordedCamera& camera) {
    auto read = readV4L2Device(camera);
    EXPECT_TRUE(std::holds_alternative<V4L2DeviceDescription>(read));
    if (!std::holds_alternative<V4L2DeviceDescription>(read))
        return {};
    return std::get<V4L2DeviceDescription>(read).formats;
}

TEST(V4L2CameraTest, DiscreteSizesAndIntervalsMapInTheDevicesOrder) {
    RecordedCamera camera;
    camera.pixelFormats = {yuyv, mjpg};
    // 640x480 is listed twice, as is 1/30 below. The expected result holds each once, at the place
    // where it first appeared.
    camera.sizes[yuyv] = {discreteSize(640, 480), discreteSize(1280, 720), discreteSize(640, 480)};
    camera.sizes[mjpg] = {discreteSize(1920, 1080)};
    camera.intervals[{yuyv, 640, 480}] = {discreteInterval(1, 30), discreteInterval(1, 15), discreteInterval(1, 30)};
    camera.intervals[{yuyv, 1280, 720}] = {discreteInterval(1, 10)};
    camera.intervals[{mjpg, 1920, 1080}] = {discreteInterval(1001, 30000), intervalRange({1, 60}, {1, 1})};

    auto read = readV4L2Device(camera);
    ASSERT_TRUE(std::holds_alternative<V4L2DeviceDescription>(read));
    const auto& description = std::get<V4L2DeviceDescription>(read);
    EXPECT_EQ(description.card, "Desk Cam");
    EXPECT_EQ(description.driver, std::string(16, 'x'));
    const std::vector<V4L2Format> expected = {
        {yuyv, 640, 480, {fixed(1, 30), fixed(1, 15)}},
        {yuyv, 1280, 720, {fixed(1, 10)}},
        // Each entry as listed, a range with its two ends.
        {mjpg, 1920, 1080, {fixed(1001, 30000), {{1, 60}, {1, 1}}}},
    };
    EXPECT_EQ(description.formats, expected);
    EXPECT_EQ(v4l2FourccText(mjpg), "MJPG");
    // The lowest byte is the first character: 0x59 is Y. The bytes 0x03, 0x02 and 0x01 are not
    // printable, and each becomes a question mark.
    EXPECT_EQ(v4l2FourccText(0x01020359), "Y???");
}

TEST(V4L2CameraTest, SteppedAndContinuousSizeRangesGiveTheSizesTheyReach) {
    struct Case {
        const char* what;
        v4l2_frmsizeenum range;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    };
    // A range gives a short list of sizes, not every step. 640x360 is reached in the first case
    // because 320 is 20 steps of 16 above the minimum and 120 is 15 steps of 8. In the continuous
    // case 1024x576 fits but 1024x768 does not, as 768 is over the maximum height of 720. A zero
    // step is normal for a continuous range, but in a stepwise one it is accepted only where
    // minimum and maximum are equal.
    const Case cases[] = {
        {"steps of 16 by 8 from 320x240",
         steppedSizes(V4L2_FRMSIZE_TYPE_STEPWISE, 320, 1920, 16, 240, 1080, 8),
         {{320, 240}, {640, 360}, {640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1280, 720}, {1280, 960},
          {1920, 1080}}},
        {"continuous up to 1280x720", steppedSizes(V4L2_FRMSIZE_TYPE_CONTINUOUS, 160, 1280, 0, 120, 720, 0),
         {{160, 120}, {320, 240}, {640, 360}, {640, 480}, {800, 600}, {1024, 576}, {1280, 720}}},
        {"a zero step over a range is refused", steppedSizes(V4L2_FRMSIZE_TYPE_STEPWISE, 320, 1920, 0, 240, 1080, 8),
         {}},
        {"a zero step over a single size is that size",
         steppedSizes(V4L2_FRMSIZE_TYPE_STEPWISE, 1280, 1280, 0, 720, 720, 0), {{1280, 720}}},
        {"a zero minimum is refused", steppedSizes(V4L2_FRMSIZE_TYPE_STEPWISE, 0, 1920, 16, 0, 1080, 8), {}},
        {"a reversed range is refused", steppedSizes(V4L2_FRMSIZE_TYPE_STEPWISE, 1920, 320, 16, 1080, 240, 8), {}},
        {"a zero discrete size is refused", discreteSize(0, 480), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedCamera camera;
        camera.pixelFormats = {yuyv};
        camera.sizes[yuyv] = {c.range};
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        for (const auto& format : formatsOf(camera)) {
            found.emplace_back(format.width, format.height);
            EXPECT_TRUE(format.intervals.empty()); // this driver does not enumerate intervals
        }
        EXPECT_EQ(found, c.sizes);
    }
}

TEST(V4L2CameraTest, IntervalsWithZeroFieldsAreLeftOutAndASizeWithNoneLeftIsRefused) {
    RecordedCamera camera;
    camera.pixelFormats = {yuyv};
    camera.sizes[yuyv] = {discreteSize(640, 480), discreteSize(1280, 720), discreteSize(1920, 1080)};
    // Only 1/30 is usable. 0/0 and 1/0 would lead to a division by zero in any rate worked out
    // from them.
    camera.intervals[{yuyv, 640, 480}] = {discreteInterval(0, 0), discreteInterval(1, 30), discreteInterval(1, 0)};
    // This size lists intervals but none is usable, so the size itself goes. That differs from a
    // driver that lists none at all, whose sizes stay with an empty interval list.
    camera.intervals[{yuyv, 1280, 720}] = {discreteInterval(0, 0)};
    // One bad end is enough to drop a range: 0/1 would mean no time between frames.
    camera.intervals[{yuyv, 1920, 1080}] = {intervalRange({0, 1}, {1, 1})};
    const std::vector<V4L2Format> expected = {{yuyv, 640, 480, {fixed(1, 30)}}};
    EXPECT_EQ(formatsOf(camera), expected);
}

TEST(V4L2CameraTest, NodesThatDoNotCaptureVideoAreRefused) {
    struct Case {
        const char* what;
        std::uint32_t capabilities;
        std::uint32_t deviceCaps;
        bool refused;
    };
    // The first three cases leave out V4L2_CAP_DEVICE_CAPS, so their zero deviceCaps must be
    // ignored. The last sets it, and then deviceCaps decides.
    const Case cases[] = {
        {"capture and streaming", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, 0, false},
        {"output only", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, 0, true},
        {"no streaming", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE, 0, true},
        // The metadata node of a camera: the device as a whole captures, this node does not.
        {"node capabilities win", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS,
         V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedCamera camera;
        camera.capabilities = c.capabilities;
        camera.deviceCaps = c.deviceCaps;
        // The reader gives a string in place of a description when it refuses a node.
        EXPECT_EQ(std::holds_alternative<std::string>(readV4L2Device(camera)), c.refused);
    }
}

TEST(V4L2CameraTest, ADriverThatNeverEndsItsListStillEnds) {
    // Answers each index with the same format and never with EINVAL, so only a limit in the reader
    // itself can end the loop. The other requests go to the tables as usual.
    struct Endless : RecordedCamera {
        int call(unsigned long request, void* argument) override {
            if (request == VIDIOC_ENUM_FMT) {
                static_cast<v4l2_fmtdesc*>(argument)->pixelformat = yuyv;
                return 0;
            }
            return RecordedCamera::call(request, argument);
        }
    } camera;
    camera.sizes[yuyv] = {discreteSize(640, 480)};
    const auto formats = formatsOf(camera);
    EXPECT_FALSE(formats.empty());
    EXPECT_LE(formats.size(), 1024u);
}

TEST(V4L2CameraTest, FrameIntervalsAreSentAsRationalsAndZeroIsRefusedWithoutACall) {
    RecordedCamera camera;
    EXPECT_EQ(std::get<V4L2Fraction>(setV4L2FrameInterval(camera, {1001, 30000})), (V4L2Fraction{1001, 30000}));
    camera.adjustedInterval = v4l2_fract{1, 25};
    EXPECT_EQ(std::get<V4L2Fraction>(setV4L2FrameInterval(camera, {1, 30})), (V4L2Fraction{1, 25}));
    camera.adjustedInterval = v4l2_fract{0, 0};
    // The call itself succeeds here, but an answer of 0/0 is no interval and is turned into
    // EINVAL.
    EXPECT_EQ(std::get<int>(setV4L2FrameInterval(camera, {1, 30})), EINVAL);
    const int before = camera.calls;
    EXPECT_EQ(std::get<int>(setV4L2FrameInterval(camera, {0, 30})), EINVAL);
    EXPECT_EQ(std::get<int>(setV4L2FrameInterval(camera, {1, 0})), EINVAL);
    // An unchanged count shows that both zero requests were turned down before any ioctl.
    EXPECT_EQ(camera.calls, before);

    const auto taken = std::get<V4L2Format>(setV4L2Format(camera, yuyv, 3840, 2160));
    EXPECT_EQ(taken.width, 1920u);
    EXPECT_EQ(taken.height, 1080u);
}

TEST(V4L2CameraTest, AMissingNodeDoesNotOpen) {
    const auto opened = V4L2DeviceFile::open("/nonexistent/video0");
    ASSERT_TRUE(std::holds_alternative<int>(opened));
    // The errno comes back as a value, so the caller need not read the global one.
    EXPECT_EQ(std::get<int>(opened), ENOENT);
}

} // namespace
} // namespace kestrin
