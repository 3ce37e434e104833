/*
 * Exercises the camera path at two levels: the frame decoder alone, fed hand-made buffers, then a
 * whole capture session over a fake V4L2 stream. In the session tests a frame goes from serve()
 * through the camera and its decoder to the delivery queue, where Samples collects it under a
 * lock; loss and refusal at start come back as session events. The provider hands its faults to
 * the fake on opening, so they are set before attach(). Delivery is asynchronous, so tests wait
 * for samples and events before they look at results.
 */
#include "brellow/CaptureSession.h"
#include "brellow/V4L2VideoDevice.h"

#include "support/FakeV4L2Stream.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brellow {
namespace {

using namespace std::chrono_literals;
using kestrin::test::FakeV4L2Stream;

std::vector<std::uint8_t> bytesOf(const VideoSample::Plane& plane) { return plane.bytes; }

// The frame only points into bytes and copies nothing, so the vector has to live as long as the
// picture is read. The fixed time and duration let callers check that both pass through the
// decoder unchanged.
kestrin::V4L2StreamFrame frameOf(std::uint32_t fourcc, std::uint32_t w, std::uint32_t h, std::uint32_t line,
                                 const std::vector<std::uint8_t>& bytes) {
    kestrin::V4L2StreamFrame frame;
    frame.pixelFormat = fourcc;
    frame.width = w;
    frame.height = h;
    frame.bytesPerLine = line;
    frame.data = bytes.data();
    frame.bytesUsed = bytes.size();
    frame.hostTimeNanoseconds = 123;
    frame.durationNanoseconds = 40'000'000;
    return frame;
}

// Raw layouts, 4x2 pixels with padded lines: what the capture source gets,
// byte for byte.
TEST(V4L2FrameDecoder, RawLayoutsByteExact) {
    // NV12: two luma rows, one Cb Cr row, lines padded to 6 bytes.
    const std::vector<std::uint8_t> nv12 = {10, 11, 12, 13, 0, 0, 20, 21, 22, 23, 0, 0, 100, 150, 101, 151};
    // YUYV: Y0 Cb Y1 Cr; the two rows' chroma averages into the one NV12 row.
    const std::vector<std::uint8_t> yuyv = {10, 100, 11, 150, 12, 110, 13, 160, 0xFF,
                                            20, 102, 21, 152, 22, 112, 23, 162};
    // UYVY: Cb Y0 Cr Y1, copied as it is.
    const std::vector<std::uint8_t> uyvy = {100, 10, 150, 11, 110, 12, 160, 13, 0xFF,
                                            102, 20, 152, 21, 112, 22, 162, 23};
    // Padding must not leak into the planes: a YUYV row is 8 bytes in a line of 9, and its 0xFF is
    // skipped. Its chroma averages by column, Cb (100 + 102) / 2 = 101 and Cr (150 + 152) / 2 =
    // 151. The NV12 buffer is 6 * 2 luma bytes plus 4 of chroma.
    const struct {
        const char* name;
        std::uint32_t fourcc;
        std::uint32_t line;
        const std::vector<std::uint8_t>& bytes;
        std::uint32_t subtype;
        std::vector<std::vector<std::uint8_t>> planes;
    } cases[] = {
        {"nv12", V4L2_PIX_FMT_NV12, 6, nv12, fourCharacterCode("420v"), {{10, 11, 12, 13, 20, 21, 22, 23}, {100, 150, 101, 151}}},
        {"yuyv", V4L2_PIX_FMT_YUYV, 9, yuyv, fourCharacterCode("420v"), {{10, 11, 12, 13, 20, 21, 22, 23}, {101, 151, 111, 161}}},
        {"uyvy", V4L2_PIX_FMT_UYVY, 9, uyvy, fourCharacterCode("2vuy"),
         {{100, 10, 150, 11, 110, 12, 160, 13, 102, 20, 152, 21, 112, 22, 162, 23}}},
    };
    // One decoder serves all the cases, so nothing kept from one layout may affect the next.
    V4L2FrameDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sample = decoder.sample(frameOf(c.fourcc, 4, 2, c.line, c.bytes));
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->mediaSubType, c.subtype);
        EXPECT_EQ(sample->hostTimeNanoseconds, 123);
        EXPECT_EQ(sample->durationNanoseconds, 40'000'000);
        ASSERT_EQ(sample->planes.size(), c.planes.size());
        for (std::size_t p = 0; p < c.planes.size(); ++p)
            EXPECT_EQ(bytesOf(sample->planes[p]), c.planes[p]) << "plane " << p;
    }
}

TEST(V4L2FrameDecoder, RefusesFramesThatDoNotHoldTheirFormat) {
    // A 4x2 YUYV frame needs 8 * 2 = 16 bytes, so fifteen is one short; NV12 needs 8 + 4 = 12. The
    // 64-byte buffer is ample for its cases, which leaves the size, line length or layout as the
    // reason for refusal.
    const std::vector<std::uint8_t> sixteen(16, 1), fifteen(15, 1), big(64, 1);
    const struct {
        const char* name;
        kestrin::V4L2StreamFrame frame;
    } cases[] = {
        {"short yuyv", frameOf(V4L2_PIX_FMT_YUYV, 4, 2, 8, fifteen)},
        {"short nv12", frameOf(V4L2_PIX_FMT_NV12, 4, 2, 4, std::vector<std::uint8_t>(11))},
        {"line below the row", frameOf(V4L2_PIX_FMT_YUYV, 4, 2, 6, big)},
        {"odd width", frameOf(V4L2_PIX_FMT_YUYV, 3, 2, 6, big)},
        {"odd height", frameOf(V4L2_PIX_FMT_NV12, 4, 3, 4, big)},
        {"zero size", frameOf(V4L2_PIX_FMT_NV12, 0, 2, 4, big)},
        {"unknown layout", frameOf(V4L2_PIX_FMT_RGB24, 4, 2, 12, big)},
        {"not a jpeg", frameOf(V4L2_PIX_FMT_MJPEG, 4, 2, 0, sixteen)},
    };
    V4L2FrameDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decoder.sample(c.frame));
    }
    // The last row needs only its own bytes: a frame without trailing padding is whole.
    EXPECT_TRUE(decoder.sample(frameOf(V4L2_PIX_FMT_YUYV, 4, 2, 9, std::vector<std::uint8_t>(17))));
}

// A 16x16 JPEG of the given subsampling whose luma rises by column and whose
// chroma is flat.
std::vector<std::uint8_t> jpegOf(int w, int h, int subsampling, std::uint8_t cb, std::uint8_t cr) {
    std::vector<std::uint8_t> planes[3];
    unsigned char* sources[3] = {};
    int strides[3] = {};
    for (int c = 0; c < (subsampling == TJSAMP_GRAY ? 1 : 3); ++c) {
        const int pw = tjPlaneWidth(c, w, subsampling);
        const int ph = tjPlaneHeight(c, h, subsampling);
        planes[c].resize(static_cast<std::size_t>(pw * ph));
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                planes[c][static_cast<std::size_t>(y * pw + x)] =
                    c == 0 ? static_cast<std::uint8_t>(64 + x * 8) : c == 1 ? cb : cr;
        sources[c] = planes[c].data();
        strides[c] = pw;
    }
    tjhandle encoder = tjInitCompress();
    // Starting from null lets the library allocate the output, which is why it is released with
    // tjFree after the copy.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompressFromYUVPlanes(encoder, const_cast<const unsigned char**>(sources), w, strides, h,
                                           subsampling, &jpeg, &size, 100, 0);
    std::vector<std::uint8_t> bytes;
    if (rc == 0)
        bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

// A camera's JPEG pictures use the full range; the session delivers every
// camera's picture in the video range the recording uses.
TEST(V4L2FrameDecoder, DecodesMotionJpegIntoVideoRangeNv12) {
    // Cb and Cr differ widely in the colour cases, so swapping them would fail. Gray carries no
    // chroma, and the decoder has to supply the neutral 128 itself.
    const struct {
        const char* name;
        int subsampling;
        std::uint8_t cb, cr;
    } cases[] = {
        {"4:2:2 as webcams send", TJSAMP_422, 90, 200},
        {"4:2:0", TJSAMP_420, 60, 170},
        {"4:4:4", TJSAMP_444, 140, 30},
        {"gray", TJSAMP_GRAY, 128, 128},
    };
    V4L2FrameDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto jpeg = jpegOf(16, 16, c.subsampling, c.cb, c.cr);
        ASSERT_FALSE(jpeg.empty());
        const auto sample = decoder.sample(frameOf(V4L2_PIX_FMT_MJPEG, 16, 16, 0, jpeg));
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->mediaSubType, fourCharacterCode("420v"));
        ASSERT_EQ(sample->planes.size(), 2u);
        // The expected values squeeze 0..255 into 16..235 for luma and 16..240 for chroma: luma 64
        // becomes 16 + 64 * 219 / 255, about 71, and Cb 90 becomes 16 + 90 * 224 / 255, about 95.
        // Left unconverted, both would miss their tolerances of 3 and 2.
        const auto& y = sample->planes[0].bytes;
        const auto& uv = sample->planes[1].bytes;
        ASSERT_EQ(y.size(), 256u);
        ASSERT_EQ(uv.size(), 128u);
        // Quality 100 keeps a gentle ramp and flat chroma within a step or two.
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 16; ++x)
                EXPECT_NEAR(y[static_cast<std::size_t>(row * 16 + x)], 16 + (64 + x * 8) * 219.0 / 255.0, 3)
                    << row << "," << x;
        for (std::size_t i = 0; i < uv.size(); i += 2) {
            EXPECT_NEAR(uv[i], 16 + c.cb * 224.0 / 255.0, 2);
            EXPECT_NEAR(uv[i + 1], 16 + c.cr * 224.0 / 255.0, 2);
        }
    }

    // A JPEG of another size than the format, and one cut short before its header ends.
    const auto other = jpegOf(32, 16, TJSAMP_422, 128, 128);
    // The JPEG header says 32x16 and the frame 16x16: a mismatch is refused, not scaled or
    // cropped.
    EXPECT_FALSE(decoder.sample(frameOf(V4L2_PIX_FMT_MJPEG, 16, 16, 0, other)));
    const auto whole = jpegOf(16, 16, TJSAMP_422, 128, 128);
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 20);
    EXPECT_FALSE(decoder.sample(frameOf(V4L2_PIX_FMT_MJPEG, 16, 16, 0, cut)));
}

const CaptureVideoFormat yuyvSmall{4, 2, fourCharacterCode("yuvs"), {{30, 30}}};
const CaptureVideoFormat nv12Small{4, 2, fourCharacterCode("420v"), {{25, 25}}};
const CaptureVideoFormat mjpegSmall{16, 16, fourCharacterCode("dmb1"), {{30, 30}}};
const CaptureDeviceInfo deskCam{"usb-Desk_Cam-video-index0", "Desk Cam", "uvcvideo", ""};

// A provider whose one camera is a V4L2 device over the fake.
struct FakeCameraProvider : DeviceProvider, DeviceDiscoveryBackend {
    // Not owned: the stream belongs to the camera. The provider's own share in camera keeps it
    // alive after the session lets go, until the next openVideo replaces it.
    FakeV4L2Stream* device = nullptr;
    std::shared_ptr<V4L2VideoDevice> camera;
    // Given to each stream as it is opened, so set these before attach(); a stream already open is
    // changed through its own methods, such as refusePriority().
    FakeV4L2Stream::Faults faults;
    const DeviceDiscoveryBackend& discovery() const override { return *this; }
    // The first format is the one a new input starts with, and the tests count on that being YUYV.
    std::vector<DiscoveredVideoDevice> videoDevices() const override {
        return {{deskCam, {yuyvSmall, nv12Small, mjpegSmall}}};
    }
    std::vector<CaptureDeviceInfo> audioDevices() const override { return {}; }
    std::variant<std::shared_ptr<VideoDevice>, std::string> openVideo(const CaptureDeviceInfo&) override {
        auto owned = std::make_unique<FakeV4L2Stream>(1024, faults);
        device = owned.get();
        camera = std::make_shared<V4L2VideoDevice>(videoDevices().front(), std::move(owned));
        return std::shared_ptr<VideoDevice>(camera);
    }
    std::variant<std::shared_ptr<AudioDevice>, std::string> openAudio(const CaptureDeviceInfo&) override {
        return std::string("no microphones");
    }
};

// The handler runs on the delivery queue while the test reads on its own thread, so received may
// be touched only under lock.
struct Samples {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<VideoSampleRef> received;
    std::function<void(VideoSampleRef)> handler() {
        return [this](VideoSampleRef sample) {
            std::lock_guard guard(lock);
            received.push_back(std::move(sample));
            changed.notify_all();
        };
    }
    // Counts every sample since the start, not just new ones, and returns at once if enough are
    // there already; false after 5 seconds.
    bool waitFor(std::size_t count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 5s, [&] { return received.size() >= count; });
    }
};

// Polls up to 500 times, 10 ms apart, so about 5 seconds pass before it gives up with nullopt.
std::optional<CaptureSessionEvent> nextEvent(CaptureSessionEvents& events) {
    for (int i = 0; i < 500; ++i) {
        if (auto event = events.tryNext())
            return event;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

class V4L2SessionTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeCameraProvider> provider = std::make_shared<FakeCameraProvider>();
    std::unique_ptr<CaptureSession> session =
        std::make_unique<CaptureSession>(provider, std::make_shared<CoreAudioAudioFormatSource>(), false);
    Samples samples;

    // The block stops at its first failure, so the output is set only if the camera was accepted.
    // Called after the input was removed, it opens a fresh fake through the provider.
    void attach() {
        ASSERT_FALSE(session->configure([&](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
            if (auto error = c.setVideoDevice(deskCam))
                return error;
            return c.setVideoOutput(samples.handler(), kestrin::SerialQueue::make("test.v4l2.delivery"));
        }));
    }
};

TEST_F(V4L2SessionTest, StreamsTheActiveFormatAndReportsLossAsDisconnection) {
    attach();
    session->start();
    const auto started = provider->device->record();
    ASSERT_TRUE(started.streaming);
    EXPECT_EQ(started.format->pixelformat, V4L2_PIX_FMT_YUYV);

    std::vector<std::uint8_t> picture(16, 0x80);
    provider->device->serve({picture, 7'000'000'000});
    // A frame shorter than its format is dropped and counted, not delivered.
    provider->device->serve({std::vector<std::uint8_t>(3, 0x80), 7'010'000'000});
    provider->device->serve({picture, 7'033'366'666});
    // Frames arrive in order, so once the second good one is here the short one between them has
    // been handled and the drop count is final.
    ASSERT_TRUE(samples.waitFor(2));
    EXPECT_EQ(provider->camera->droppedFrames(), 1);
    {
        std::lock_guard guard(samples.lock);
        EXPECT_EQ(samples.received[0]->mediaSubType, fourCharacterCode("420v"));
        EXPECT_EQ(samples.received[0]->hostTimeNanoseconds, 7'000'000'000);
        EXPECT_EQ(samples.received[1]->hostTimeNanoseconds, 7'033'366'000); // V4L2 stamps to the microsecond
    }

    provider->device->unplug();
    const auto event = nextEvent(*session->events());
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, (CaptureSessionEvent{CaptureSessionEvent::DeviceDisconnected{deskCam}}));
    // A change after the loss does not end the delivery a second time.
    (void)session->setVideoFormat(nv12Small, 25.0);
    session->stop();
    const auto stopped = provider->device->record();
    // After stop() each buffer that was mapped has to be unmapped again, even though the device
    // went away in between.
    EXPECT_EQ(stopped.unmapped, stopped.mapped);
    EXPECT_FALSE(stopped.streaming);
    EXPECT_FALSE(session->events()->tryNext()); // once
}

TEST_F(V4L2SessionTest, AFormatChangeWhileStreamingRestartsWithTheNewFormatAndRate) {
    attach();
    session->start();
    ASSERT_FALSE(session->setVideoFormat(nv12Small, 25.0));
    auto record = provider->device->record();
    EXPECT_TRUE(record.streaming);
    EXPECT_EQ(record.format->pixelformat, V4L2_PIX_FMT_NV12);
    ASSERT_TRUE(record.interval);
    // 25 frames per second is an interval of 1/25 second, the 1'000'000'000 / 25 = 40'000'000 ns
    // seen on the sample below.
    EXPECT_EQ(record.interval->numerator, 1u);
    EXPECT_EQ(record.interval->denominator, 25u);
    // The restart maps a second set of buffers and releases the first: with n buffers, mapped is
    // 2n and unmapped n, so exactly one set is still in use.
    EXPECT_EQ(record.unmapped + int(kestrin::V4L2Stream::bufferCount), record.mapped);
    EXPECT_EQ(session->activeVideoFormat(), nv12Small);

    provider->device->serve({std::vector<std::uint8_t>(12, 9), 1'000'000});
    ASSERT_TRUE(samples.waitFor(1));
    std::lock_guard guard(samples.lock);
    EXPECT_EQ(samples.received[0]->mediaSubType, fourCharacterCode("420v"));
    EXPECT_EQ(samples.received[0]->durationNanoseconds, 40'000'000);
}

// The camera's configuration lock is its file's record priority: taken when
// the camera becomes the input, given back when it stops being one, and a
// format change is refused while another application holds it.
TEST_F(V4L2SessionTest, TheInputHoldsTheCamerasRecordPriorityAndAFormatIsRefusedWhileAnotherHoldsIt) {
    attach();
    EXPECT_EQ(provider->device->record().priorities, (std::vector<v4l2_priority>{V4L2_PRIORITY_RECORD}));
    ASSERT_FALSE(session->setVideoFormat(nv12Small, 25.0));
    EXPECT_EQ(provider->device->record().priorities.size(), 1u); // held, not taken again
    auto* device = provider->device;
    ASSERT_FALSE(session->configure([](CaptureConfiguration& c) -> std::optional<CaptureFailure> {
        c.removeVideoInput();
        return std::nullopt;
    }));
    EXPECT_EQ(device->record().priorities,
              (std::vector<v4l2_priority>{V4L2_PRIORITY_RECORD, V4L2_PRIORITY_DEFAULT}));

    // Another application holds the priority: the input is still made, but
    // no format reaches the camera until it lets go.
    provider->faults.setPriorityError = EBUSY;
    attach();
    session->start();
    const auto failed = session->setVideoFormat(nv12Small, 25.0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->error, CaptureError::deviceConfigurationFailed);
    EXPECT_NE(failed->underlying.find("another application holds the camera's settings"), std::string::npos);
    // A refused change must leave both sides as they were, the session's active format and the one
    // set on the device.
    EXPECT_EQ(session->activeVideoFormat(), yuyvSmall);
    EXPECT_EQ(provider->device->record().format->pixelformat, V4L2_PIX_FMT_YUYV);
    // Lifts the refusal on the open device. The next change succeeds without a new attach, so the
    // priority has to be asked for again at that point.
    provider->device->refusePriority(0);
    ASSERT_FALSE(session->setVideoFormat(nv12Small, 25.0));
    EXPECT_EQ(session->activeVideoFormat(), nv12Small);
    EXPECT_EQ(provider->device->record().format->pixelformat, V4L2_PIX_FMT_NV12);
    session->stop();

    // A driver that keeps no priorities refuses nothing.
    provider->faults.setPriorityError = ENOTTY;
    attach();
    ASSERT_FALSE(session->setVideoFormat(nv12Small, 25.0));
    EXPECT_EQ(session->activeVideoFormat(), nv12Small);
}

TEST_F(V4L2SessionTest, AFormatTheCameraRefusesIsARuntimeError) {
    // A V4L2 driver may answer a format request with success and a different format, so the camera
    // has to compare what it got with what it asked for.
    provider->faults.substitutePixelFormat = V4L2_PIX_FMT_MJPEG;
    attach();
    session->start();
    const auto event = nextEvent(*session->events());
    ASSERT_TRUE(event);
    const auto* error = std::get_if<CaptureSessionEvent::RuntimeError>(&event->value);
    ASSERT_TRUE(error);
    EXPECT_NE(error->error.find("the camera refuses the format YUYV 4x2"), std::string::npos) << error->error;
    const auto record = provider->device->record();
    EXPECT_FALSE(record.streaming);
    // The refusal comes before any buffer is mapped, so there is nothing to release.
    EXPECT_EQ(record.mapped, 0);
}

} // namespace
} // namespace brellow
