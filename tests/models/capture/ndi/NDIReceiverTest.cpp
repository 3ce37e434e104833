/*
 * Runs an NDIReceiver against a fake NDI library on a virtual clock and checks what reaches its
 * delegate, and at which time. The fixture builds the receiver on a queue of that clock, so the
 * first capture pass comes with startIfNeeded and later ones come as a test advances time. The
 * fake sender supplies frames with settings a test may change between passes, while the fake
 * library records the receivers made, the captures and the audio requests. Refused frames are
 * checked through the application log. After each test the fixture checks that no captured frame
 * is still held.
 */
#include "models/capture/ndi/NDIReceiver.h"

#include "support/FakeNdiSender.h"
#include "support/LogLines.h"
#include "support/VirtualClock.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeNdiApi;
using test::VirtualClock;

// The host time of the virtual clock's start (100 hours) in 1/120000 s.
constexpr std::int64_t originTicks = 100LL * 3600 * 120000;

// One type serves both lists of the delegate; the reference that doesn't apply stays null. The
// time is the virtual time since the clock's start, cut to whole milliseconds.
struct Delivery {
    std::int64_t atMilliseconds;
    VideoSampleBufferRef video;
    AudioSampleBufferRef audio;
};

// Holds a reference to each delivered buffer, so buffers stay in use until a test clears the lists
// or replaces the delegate. It reads the clock it was built with, so a test that swaps the clock
// must also build a new delegate.
class CollectingDelegate : public NDIReceiverDelegate {
public:
    explicit CollectingDelegate(std::shared_ptr<VirtualClock> clock) : clock_(std::move(clock)) {}
    std::vector<Delivery> video;
    std::vector<Delivery> audio;
    void didOutputVideo(NDIReceiver&, const VideoSampleBufferRef& b) override {
        video.push_back({clock_->elapsedMilliseconds(), b, nullptr});
    }
    void didOutputAudio(NDIReceiver&, const AudioSampleBufferRef& b) override {
        audio.push_back({clock_->elapsedMilliseconds(), {}, b});
    }

private:
    std::shared_ptr<VirtualClock> clock_;
};

// Counts a line when the text occurs anywhere in it. Callers put the sender's name in the text, so
// that lines from other senders stay out of the count.
std::size_t linesContaining(const std::string& text) {
    const auto lines = test::appLines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class NDIReceiverTest : public ::testing::Test {
protected:
    // Must be declared before the delegate, whose initializer reads it: members are initialized in
    // the order of their declaration.
    std::shared_ptr<VirtualClock> clock = VirtualClock::make();
    std::shared_ptr<FakeNdiApi> api = std::make_shared<FakeNdiApi>();
    std::shared_ptr<CollectingDelegate> delegate = std::make_shared<CollectingDelegate>(clock);
    // Selects the fake sender that sender() returns and also names the source in the log lines.
    // Change it before setting up the sender, or the settings go to the earlier one.
    std::string senderName = "Cam";
    std::string url = "192.0.2.10:5961";

    test::FakeNdiSender& sender() { return api->sender(senderName); }

    // Connects but doesn't start the receiver, so a test can still set a channel count first. The
    // result of sender() is dropped: the call is there so that the fake knows the sender before a
    // receiver asks for it.
    std::shared_ptr<NDIReceiver> make(NDIObserves observes, const std::string& receiverName = "Receiver") {
        sender();
        const ndi::SourceRecord record{senderName.c_str(), url.c_str()};
        auto receiver = NDIReceiver::make(api, clock->makeQueue("receiver"),
                                          NDISource{QString::fromStdString(senderName), QString::fromStdString(senderName), {}},
                                          record, receiverName, observes);
        receiver->setDelegate(delegate);
        return receiver;
    }
    // Runs after the test body, when its local receivers are already gone, so a frame still
    // counted here was captured and not given back.
    void TearDown() override { EXPECT_EQ(api->outstandingFrames(), 0) << "every captured frame is freed"; }
};

struct TimelineCase {
    const char* name;
    std::int32_t n, d;
    ndi::FrameFormatType type;
    // Length of one frame or field in 1/120000 s. For 30000/1001 it is 120000 * 1001 / 30000 =
    // 4004, with no remainder.
    std::int64_t ticks;
    // Each time is the index times the ticks, cut to milliseconds: at 4004 ticks, frame 2 is due
    // at 8008 / 120 = 66.7 ms and is noted as 66.
    std::vector<std::int64_t> deliveryMs;
    // Sample counts vary because a 29.97 frame lasts 1601.6 samples at 48000 Hz. Cutting the
    // running totals 1601.6, 3203.2 and 4804.8 to whole samples gives steps of 1601, 1602 and
    // 1601.
    std::vector<std::int32_t> samples; // with audio; empty: video only
};

// Delivery times, time stamps and audio counts must each follow from the frame index and not from
// adding up rounded steps, which would drift at rates such as 29.97.
TEST_F(NDIReceiverTest, FramesFollowTheSendersRateOnADriftFreeTimeline) {
    using T = ndi::FrameFormatType;
    // Field rows get half the frame's ticks, 2002 in place of 4004, because each field arrives as
    // a picture of its own. An interleaved frame carries both fields and keeps the whole period.
    const std::vector<TimelineCase> cases{
        {"29.97", 30000, 1001, T::progressive, 4004, {0, 33, 66, 100, 133}, {1601, 1602, 1601, 1602, 1602, 1601}},
        {"25", 25, 1, T::progressive, 4800, {0, 40, 80, 120, 160}, {1920, 1920, 1920, 1920}},
        {"60", 60, 1, T::interleaved, 2000, {0, 16, 33, 50, 66}, {800, 800, 800, 800}},
        {"29.97 field 0", 30000, 1001, T::field0, 2002, {0, 16, 33, 50, 66}, {}},
        {"29.97 field 1", 30000, 1001, T::field1, 2002, {0, 16, 33, 50, 66}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock brings each case back to originTicks, which the expected time stamps start
        // from. The new library drops the last case's sender settings, and the delegate comes last
        // because it takes the new clock.
        clock = VirtualClock::make();
        api = std::make_shared<FakeNdiApi>();
        delegate = std::make_shared<CollectingDelegate>(clock);
        // Set before the receiver starts, since the first pass captures at once and takes its
        // timing from these values.
        sender().frameRateN = c.n;
        sender().frameRateD = c.d;
        sender().formatType = c.type;
        const bool withAudio = !c.samples.empty();
        auto receiver = make(withAudio ? NDIObserves::audioVideo : NDIObserves::video);
        // The first frame comes at 0, and the advance below covers five more periods. Its division
        // cuts the fraction off, so one millisecond is added: for 29.97, 20020 / 120 gives 166 and
        // the clock goes to 167, just past the sixth frame at 166.8.
        receiver->startIfNeeded();
        // Six frames: the delegate keeps every buffer, and the pool lends out no more.
        clock->advanceBy(std::chrono::milliseconds(c.ticks * 5 / 120 + 1));

        ASSERT_GE(delegate->video.size(), c.deliveryMs.size());
        for (std::size_t i = 0; i < c.deliveryMs.size(); ++i) {
            const auto& v = delegate->video[i];
            EXPECT_EQ(v.atMilliseconds, c.deliveryMs[i]) << i;
            // The stamp is exact where the delivery time is rounded: frame 3 at 29.97 is noted at
            // 100 ms but stamped 12012 ticks after the origin, which is 100.1 ms.
            EXPECT_EQ(v.video->presentationTimeStamp, (MediaTime{originTicks + std::int64_t(i) * c.ticks, 120000})) << i;
            EXPECT_EQ(v.video->duration, (MediaTime{c.ticks, 120000}));
        }
        if (withAudio) {
            const auto requests = api->audioRequests();
            ASSERT_GE(requests.size(), c.samples.size());
            // Running sum that catches drift which single counts would hide. After three frames at
            // 29.97 it must be 12012 * 48000 / 120000 = 4804, the sum of 1601, 1602 and 1601.
            std::int64_t total = 0;
            for (std::size_t i = 0; i < requests.size(); ++i) {
                // The table lists just the first counts of some cases; requests beyond it are
                // still held to the running sum.
                if (i < c.samples.size()) {
                    EXPECT_EQ(requests[i].sampleCount, c.samples[i]) << i;
                }
                EXPECT_EQ(requests[i].sampleRate, 48000);
                total += requests[i].sampleCount;
                // However many frames, the counts add up to the whole elapsed media time.
                EXPECT_EQ(total, std::int64_t(i + 1) * c.ticks * 48000 / 120000) << i;
            }
            // Sound and picture come in pairs from the same pass, so the lists have equal length
            // and equal time stamps at each index.
            ASSERT_EQ(delegate->audio.size(), delegate->video.size());
            for (std::size_t i = 0; i < delegate->audio.size(); ++i) {
                EXPECT_EQ(delegate->audio[i].audio->timing.at(0).presentationTimeStamp,
                          delegate->video[i].video->presentationTimeStamp);
            }
        } else {
            EXPECT_TRUE(api->audioRequests().empty());
            EXPECT_TRUE(delegate->audio.empty());
        }
        receiver->disconnect();
    }
}

// With no video to set the pace, the receiver uses a fixed step of 2000 ticks, a sixtieth of a
// second, which holds 48000 / 60 = 800 samples.
TEST_F(NDIReceiverTest, AudioAloneComesIn800SampleStepsEverySixtiethOfASecond) {
    auto receiver = make(NDIObserves::audio, "Kestrin NDI Audio Receiver");
    receiver->startIfNeeded();
    clock->advanceBy(70ms);
    std::vector<std::int64_t> at;
    for (const auto& a : delegate->audio) at.push_back(a.atMilliseconds);
    // The exact times are 0, 16.7, 33.3, 50 and 66.7 ms, so the gaps alternate between 16 and 17
    // once cut to whole milliseconds.
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 16, 33, 50, 66}));
    for (std::size_t i = 0; i < delegate->audio.size(); ++i) {
        const auto& buffer = *delegate->audio[i].audio;
        EXPECT_EQ(buffer.sampleCount, 800);
        EXPECT_EQ(buffer.timing.at(0).presentationTimeStamp, (MediaTime{originTicks + std::int64_t(i) * 2000, 120000}));
        // The duration is that of a single sample, not of the whole buffer; the buffer's length
        // follows from its sample count.
        EXPECT_EQ(buffer.timing.at(0).duration, (MediaTime{1, 48000}));
    }
    // An audio receiver must leave video frames alone, both in what it captures and in the
    // bandwidth it asks for.
    EXPECT_EQ(api->videoCaptures(), 0);
    const auto made = api->receiversMade();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].bandwidth, ndi::bandwidthAudioOnly);
    EXPECT_EQ(made[0].receiverName, "Kestrin NDI Audio Receiver");
    EXPECT_EQ(made[0].sender, senderName);
    EXPECT_EQ(made[0].colorFormat, ndi::colorFormatFastest);
    EXPECT_TRUE(made[0].allowVideoFields);
    receiver->disconnect();
}

// The receivers are never started, so this also shows that the bandwidth is settled when a
// receiver is made.
TEST_F(NDIReceiverTest, VideoReceiversAskForTheLargestBandwidth) {
    for (const auto observes : {NDIObserves::video, NDIObserves::audioVideo}) {
        make(observes)->disconnect();
    }
    const auto made = api->receiversMade();
    ASSERT_EQ(made.size(), 2u);
    // Compared with the number itself and not with a named constant, so a changed constant would
    // show up here.
    EXPECT_EQ(made[0].bandwidth, 0x7FFFFFFF);
    EXPECT_EQ(made[1].bandwidth, 0x7FFFFFFF);
}

// Until a frame arrives there is no rate to follow, so the receiver polls at fixed steps. A poll
// that finds nothing must not count as a delivery.
TEST_F(NDIReceiverTest, BeforeTheFirstFrameVideoPollsEvery33msAndAudioEvery17ms) {
    sender().sendsVideo = false;
    sender().sendsAudio = false;
    auto video = make(NDIObserves::video);
    video->startIfNeeded();
    clock->advanceBy(100ms);
    EXPECT_EQ(api->videoCaptures(), 4); // 0, 33, 66, 99
    EXPECT_TRUE(delegate->video.empty());
    video->disconnect();

    // Starts at 100 ms on the same clock, so its polls fall at 100, 117, 134 and so on; the times
    // noted below are counted from its own start.
    auto audio = make(NDIObserves::audio);
    audio->startIfNeeded();
    clock->advanceBy(100ms);
    EXPECT_EQ(api->audioRequests().size(), 6u); // 0, 17, 34, 51, 68, 85
    EXPECT_TRUE(delegate->audio.empty());

    // The first audio that arrives starts the timeline there.
    sender().sendsAudio = true;
    // The next poll is at 100 + 6 * 17 = 202 ms, inside this advance to 210. The step after it
    // would be 16.7 ms later, past the end, so exactly one buffer arrives.
    clock->advanceBy(10ms);
    ASSERT_EQ(delegate->audio.size(), 1u);
    EXPECT_EQ(delegate->audio[0].atMilliseconds, 202);
    audio->disconnect();
}

// A rate that gives no usable period must not reach the timeline arithmetic, where a zero
// denominator would divide by zero.
TEST_F(NDIReceiverTest, FrameRatesThatCannotBeTimedAreRefusedLoggedOnceAndPolledAgain) {
    struct Case {
        std::int32_t n, d;
    };
    // Zero and negative parts come first, then rates outside the accepted range: 241 a second is
    // too fast and one frame in two seconds too slow. The largest 32-bit numerator would give a
    // period of 120000 / 2147483647, which is 0 in whole ticks.
    const std::vector<Case> cases{{0, 1001}, {-30, 1}, {30000, 0}, {30000, -1001}, {241, 1}, {1, 2}, {2147483647, 1}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}/{}", c.n, c.d));
        // A new name gives each case its own sender and its own log text, so the count of one line
        // isn't mixed with another case.
        senderName = fmt::format("Rate case {}", index++);
        sender().frameRateN = c.n;
        sender().frameRateD = c.d;
        delegate->video.clear();
        delegate->audio.clear();
        // The library is shared by the cases and its count keeps growing, so each case looks at
        // the difference.
        const int capturesBefore = api->videoCaptures();
        auto receiver = make(NDIObserves::audioVideo);
        receiver->startIfNeeded();
        clock->advanceBy(100ms);
        EXPECT_TRUE(delegate->video.empty());
        EXPECT_TRUE(delegate->audio.empty());
        // Four captures in 100 ms are the 33 ms polling of a receiver without a timeline: a
        // refused frame doesn't start one.
        EXPECT_EQ(api->videoCaptures() - capturesBefore, 4);
        EXPECT_EQ(linesContaining("A frame was refused for NDI Source " + senderName + ": frame rate"), 1u);

        // The sender recovers: so does the input, without anyone restarting it.
        sender().frameRateN = 25;
        sender().frameRateD = 1;
        // The poll at 132 ms finds the good rate and starts the timeline, and the next frame
        // follows 40 ms later at 172, so two arrive before 200.
        clock->advanceBy(100ms);
        EXPECT_GE(delegate->video.size(), 2u);
        receiver->disconnect();
    }
}

// The copy reads rows by the sender's width, height and stride, so values that don't agree must be
// refused before any row is read.
TEST_F(NDIReceiverTest, FramesWhoseSizeOrStrideDoNotFitAreDroppedAndLoggedOnce) {
    struct Case {
        const char* name;
        std::uint32_t fourCC;
        std::int32_t width, height;
        std::optional<std::int32_t> stride;
        const char* reason;
    };
    // Each row breaks one rule. Eight UYVY pixels need 16 bytes, so a stride of 15 is one short.
    // Width 7 needs just 14 of its 16 bytes and is refused for being odd, as two 4:2:2 pixels
    // share their colour. The stride of -32 has the right size but the wrong sign.
    const std::vector<Case> cases{
        {"stride short of the row", ndi::fourCC("UYVY"), 8, 4, 15, "line stride 15 for 16 bytes a row"},
        {"zero stride", ndi::fourCC("BGRA"), 8, 4, 0, "line stride 0"},
        {"negative stride", ndi::fourCC("RGBA"), 8, 4, -32, "line stride -32"},
        {"odd 4:2:2 width", ndi::fourCC("UYVY"), 7, 4, 16, "size 7x4"},
        {"no width", ndi::fourCC("BGRA"), 0, 4, 16, "size 0x4"},
        {"negative height", ndi::fourCC("BGRA"), 8, -4, 32, "size 8x-4"},
        {"too tall", ndi::fourCC("BGRA"), 2, 20000, 8, "size 2x20000"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        senderName = fmt::format("Geometry case {}", index++);
        auto& s = sender();
        s.fourCC = c.fourCC;
        s.width = c.width;
        s.height = c.height;
        s.lineStride = c.stride;
        s.frameRateN = 30;
        s.frameRateD = 1;
        delegate->video.clear();
        auto receiver = make(NDIObserves::video);
        receiver->startIfNeeded();
        // Long enough for several passes, so the count of one below shows that repeated refusals
        // don't repeat the line.
        clock->advanceBy(200ms);
        EXPECT_TRUE(delegate->video.empty());
        EXPECT_EQ(linesContaining("A frame was refused for NDI Source " + senderName + ": " + c.reason), 1u);
        receiver->disconnect();
    }
}

TEST_F(NDIReceiverTest, RowsAreCopiedIntoPooledBuffersBoundedByBothRows) {
    struct Case {
        const char* code;
        PixelFormat format;
        std::int64_t bytesPerPixel;
    };
    // Codes with X and A in the last place share a pixel format, and UYVA lands in the same
    // two-byte format as UYVY.
    const std::vector<Case> cases{
        {"RGBA", PixelFormat::rgba, 4},    {"RGBX", PixelFormat::rgba, 4}, {"BGRA", PixelFormat::bgra, 4},
        {"BGRX", PixelFormat::bgra, 4},    {"UYVY", PixelFormat::uyvy422, 2}, {"UYVA", PixelFormat::uyvy422, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto& s = sender();
        // The library's codes keep the first character in the lowest byte.
        std::memcpy(&s.fourCC, c.code, 4);
        s.width = 6;
        s.height = 3;
        // Wider rows than the picture: only the picture's part may land in the buffer.
        s.lineStride = static_cast<std::int32_t>(6 * c.bytesPerPixel + 10);
        delegate->video.clear();
        auto receiver = make(NDIObserves::video);
        receiver->startIfNeeded();
        clock->advanceBy(40ms);
        ASSERT_EQ(delegate->video.size(), 2u);
        const auto& buffer = delegate->video[1].video;
        ASSERT_TRUE(buffer && buffer->pixelBuffer);
        EXPECT_EQ(buffer->pixelBuffer->format(), c.format);
        EXPECT_EQ(buffer->pixelBuffer->width(), 6);
        EXPECT_EQ(buffer->pixelBuffer->height(), 3);
        const auto& plane = buffer->pixelBuffer->plane(0);
        // The buffer's row holds the picture alone: 6 pixels of 4 bytes make 24, although the
        // sender's rows are 34 bytes apart.
        ASSERT_EQ(plane.rowBytes, 6 * c.bytesPerPixel);
        for (std::int64_t row = 0; row < 3; ++row) {
            for (std::int64_t col = 0; col < plane.rowBytes; ++col) {
                // Rows are found through the buffer's own stride, which need not equal rowBytes or
                // the sender's stride.
                ASSERT_EQ(plane.data[row * plane.stride + col], test::fakePixelByte(row, col)) << row << "," << col;
            }
        }
        receiver->disconnect();
    }
}

TEST_F(NDIReceiverTest, ANewFrameSizeGetsBuffersOfThatSize) {
    sender().width = 8;
    auto receiver = make(NDIObserves::video);
    receiver->startIfNeeded();
    clock->advanceBy(10ms);
    // Changed between two passes, so the second frame no longer fits buffers made for the first.
    // The buffer already delivered must keep its width of 8.
    sender().width = 16;
    sender().height = 2;
    clock->advanceBy(30ms);
    ASSERT_EQ(delegate->video.size(), 2u);
    EXPECT_EQ(delegate->video[0].video->pixelBuffer->width(), 8);
    EXPECT_EQ(delegate->video[1].video->pixelBuffer->width(), 16);
    EXPECT_EQ(delegate->video[1].video->pixelBuffer->height(), 2);
    receiver->disconnect();
}

TEST_F(NDIReceiverTest, AnUnsupportedPixelFormatIsLoggedOnceAndItsFramesDropped) {
    // Holds a real line feed. The log must show it as a backslash and an n, while the angle
    // brackets stay as they are.
    senderName = "Unsupported <format>\nsender";
    sender().fourCC = ndi::fourCC("NV12");
    auto receiver = make(NDIObserves::video);
    receiver->startIfNeeded();
    clock->advanceBy(200ms);
    EXPECT_TRUE(delegate->video.empty());
    // The sender's name is outside text: its line feed cannot start a line of its own.
    EXPECT_EQ(linesContaining("An unsupported pixel format was received for NDI Source: Unsupported <format>\\nsender"),
              1u);
    receiver->disconnect();
}

TEST_F(NDIReceiverTest, AudioBuffersArePlanarFloatWithTheirLayoutAndName) {
    // A requested count of 0 means the sender's native count. An unset stride leaves the fake's
    // own spacing of the channels.
    struct Case {
        std::int32_t requested;
        std::int32_t native;
        std::optional<std::int32_t> stride;
        std::uint32_t channels;
        const char* formatName;
        std::optional<std::uint32_t> tag;
    };
    // One channel of 800 floats takes 3200 bytes. The strides of 3264 and 3204 leave a gap after
    // each channel, so a copy that took the planes as adjacent would read wrong samples. A layout
    // tag is expected for two channels and for no other count here.
    const std::vector<Case> cases{
        {0, 2, std::nullopt, 2, "48000.0 Hz, 32-bit, stereo", (101u << 16) | 2u},
        {6, 2, std::nullopt, 6, "48000.0 Hz, 32-bit, 6 channels", std::nullopt},
        {1, 2, 800 * 4 + 64, 1, "48000.0 Hz, 32-bit, 1 channels", std::nullopt},
        {2, 8, 800 * 4 + 4, 2, "48000.0 Hz, 32-bit, stereo", (101u << 16) | 2u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatName);
        sender().nativeChannels = c.native;
        sender().channelStride = c.stride;
        delegate->audio.clear();
        auto receiver = make(NDIObserves::audio);
        // Set before the start, because the first pass already asks for audio with this count.
        receiver->setAudioChannelCount(c.requested);
        receiver->startIfNeeded();
        // No time has passed on the clock: the first pass runs as part of starting.
        ASSERT_EQ(delegate->audio.size(), 1u);
        const auto& buffer = *delegate->audio[0].audio;
        ASSERT_TRUE(buffer.format);
        EXPECT_EQ(buffer.format->sampleRate, 48000);
        EXPECT_EQ(buffer.format->formatID, AudioStreamBasicDescription::linearPCM);
        EXPECT_EQ(buffer.format->formatFlags, 0x21u);
        // Packet and frame stay at 4 bytes for any channel count, since each channel lies in a
        // buffer of its own.
        EXPECT_EQ(buffer.format->bytesPerPacket, 4u);
        EXPECT_EQ(buffer.format->framesPerPacket, 1u);
        EXPECT_EQ(buffer.format->bytesPerFrame, 4u);
        EXPECT_EQ(buffer.format->channelsPerFrame, c.channels);
        EXPECT_EQ(buffer.format->bitsPerChannel, 32u);
        EXPECT_EQ(buffer.formatName, c.formatName);
        EXPECT_EQ(buffer.channelLayoutTag, c.tag);
        EXPECT_EQ(buffer.sampleCount, 800);
        ASSERT_EQ(buffer.buffers.size(), c.channels);
        for (std::uint32_t ch = 0; ch < c.channels; ++ch) {
            ASSERT_EQ(buffer.buffers[ch].size(), 800u * 4);
            EXPECT_EQ(buffer.channelsPerBuffer[ch], 1u);
            const auto* samples = reinterpret_cast<const float*>(buffer.buffers[ch].data());
            // Looks at every 97th sample from 0 to 776, in each channel, so swapped or shifted
            // planes show up without comparing all 800.
            for (int i = 0; i < 800; i += 97) EXPECT_EQ(samples[i], test::fakeSample(ch, i)) << ch << "," << i;
        }
        receiver->disconnect();
    }
}

TEST_F(NDIReceiverTest, AudioPlanesThatOverlapOrLackSamplesGiveNoBuffer) {
    // With 3200 bytes to a channel, a stride of 3196 makes each plane run one float into the next,
    // and a stride of 4 makes them overlap almost wholly.
    for (const std::int32_t stride : {800 * 4 - 4, 4}) {
        sender().channelStride = stride;
        delegate->audio.clear();
        auto receiver = make(NDIObserves::audio);
        receiver->startIfNeeded();
        clock->advanceBy(50ms);
        EXPECT_TRUE(delegate->audio.empty()) << stride;
        receiver->disconnect();
    }
    // Puts the stride back in order, so that the missing sample rate is the one reason left to
    // drop the audio.
    sender().channelStride.reset();
    sender().sampleRate = 0;
    auto receiver = make(NDIObserves::audio);
    receiver->startIfNeeded();
    clock->advanceBy(50ms);
    EXPECT_TRUE(delegate->audio.empty());
    receiver->disconnect();
}

TEST_F(NDIReceiverTest, AnAudioFormatChangeRebuildsTheFormatWithOneLinePerChange) {
    senderName = "Changing audio";
    auto receiver = make(NDIObserves::audio);
    receiver->startIfNeeded();
    clock->advanceBy(40ms);
    sender().sampleRate = 44100;
    clock->advanceBy(40ms);
    // The count may change while the receiver runs; it applies to later requests and needs no
    // restart.
    receiver->setAudioChannelCount(4);
    clock->advanceBy(40ms);
    ASSERT_GE(delegate->audio.size(), 6u);
    EXPECT_EQ(delegate->audio.front().audio->format->sampleRate, 48000);
    EXPECT_EQ(delegate->audio.back().audio->format->sampleRate, 44100);
    EXPECT_EQ(delegate->audio.back().audio->format->channelsPerFrame, 4u);
    EXPECT_EQ(delegate->audio.back().audio->timing.at(0).duration, (MediaTime{1, 44100}));
    // One line for the new rate and one for the new channel count. The first format of a stream is
    // no change and isn't counted.
    EXPECT_EQ(linesContaining("The audio format changed for an active NDI Source: Changing audio"), 2u);
    receiver->disconnect();
}

TEST_F(NDIReceiverTest, DisconnectCancelsThePendingPassAndEndsEveryDelivery) {
    auto receiver = make(NDIObserves::audioVideo);
    receiver->startIfNeeded();
    receiver->startIfNeeded(); // already running: no second loop
    clock->advanceBy(50ms);
    // Passes at 0 and 33 ms give two captures; a second loop from the repeated start would have
    // doubled them.
    EXPECT_EQ(api->videoCaptures(), 2);
    // Each pass schedules one successor, so a running receiver has exactly one entry waiting on
    // the clock.
    EXPECT_EQ(clock->pendingCount(), 1u);
    const auto delivered = delegate->video.size();

    receiver->disconnect();
    EXPECT_EQ(clock->pendingCount(), 0u);
    EXPECT_FALSE(receiver->isCapturing());
    EXPECT_FALSE(receiver->isConnected());
    EXPECT_EQ(api->liveReceivers(), 0);
    EXPECT_EQ(api->liveFrameSyncs(), 0);
    EXPECT_EQ(receiver->audioChannelCount(), 0);
    clock->advanceBy(1s);
    EXPECT_EQ(delegate->video.size(), delivered);
    EXPECT_EQ(api->videoCaptures(), 2);
    // Inert: starting again does nothing without the library's instances.
    receiver->startIfNeeded();
    clock->advanceBy(100ms);
    EXPECT_EQ(api->videoCaptures(), 2);
}

TEST_F(NDIReceiverTest, DroppingAReceiverDestroysItsInstances) {
    {
        // This is the sole strong reference the test holds. The pass waiting on the clock must not
        // keep the receiver alive once the scope ends.
        auto receiver = make(NDIObserves::video);
        receiver->startIfNeeded();
        clock->advanceBy(10ms);
    }
    EXPECT_EQ(api->liveReceivers(), 0);
    EXPECT_EQ(api->liveFrameSyncs(), 0);
    // Carries the clock past the time of the pass that was still due, which must then capture
    // nothing.
    clock->advanceBy(100ms);
    EXPECT_EQ(api->videoCaptures(), 1);
}

TEST_F(NDIReceiverTest, ChannelCountsOutsideThirtyTwoBitsAreRefused) {
    auto receiver = make(NDIObserves::audio);
    EXPECT_TRUE(receiver->setAudioChannelCount(8));
    // Cut to 32 bits, both refused values would become 0, the request for the native count. They
    // must be turned down instead, and the earlier 8 kept.
    EXPECT_FALSE(receiver->setAudioChannelCount(std::int64_t(1) << 32));
    EXPECT_FALSE(receiver->setAudioChannelCount(-(std::int64_t(1) << 40)));
    EXPECT_EQ(receiver->audioChannelCount(), 8);
    receiver->disconnect();
}

TEST_F(NDIReceiverTest, ObservingChangesTakeEffectAtTheNextPass) {
    auto receiver = make(NDIObserves::video);
    receiver->startIfNeeded();
    clock->advanceBy(10ms);
    EXPECT_TRUE(api->audioRequests().empty());
    receiver->setObserving(NDIObserves::audioVideo);
    // The loop started for video alone goes on, and its next pass, now asking for both, brings the
    // first audio.
    clock->advanceBy(30ms);
    ASSERT_EQ(api->audioRequests().size(), 1u);
    EXPECT_EQ(delegate->audio.size(), 1u);
    receiver->disconnect();
}

} // namespace
} // namespace kestrin
