/*
 * Checks how capture devices are listed, looked up and described. The first tests use recorded
 * devices or hand-written V4L2 descriptions and need no hardware. The last two go through the
 * system back-end: one changes the process environment to make the synthetic camera appear, the
 * other needs the test sound server with its prepared sources.
 */
#include "brellow/CaptureDeviceDiscovery.h"
#include "brellow/CoreAudioAudioFormatSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <linux/videodev2.h>

namespace brellow {
namespace {

// Answers from lists that each test fills in, so the expected order and duplicates are known
// exactly.
struct RecordedDevices : DeviceDiscoveryBackend {
    std::vector<DiscoveredVideoDevice> video;
    std::vector<CaptureDeviceInfo> audio;
    std::vector<DiscoveredVideoDevice> videoDevices() const override { return video; }
    std::vector<CaptureDeviceInfo> audioDevices() const override { return audio; }
};

// The first two differ only in subtype, so a comparison by size and rate alone would wrongly merge
// them.
const CaptureVideoFormat hd420{1920, 1080, fourCharacterCode("420v"), {{1, 30}}};
const CaptureVideoFormat hd2vuy{1920, 1080, fourCharacterCode("2vuy"), {{1, 30}}};
const CaptureVideoFormat sd420{640, 480, fourCharacterCode("420v"), {{1, 30}}};

TEST(CaptureDeviceDiscoveryTest, RepeatedFormatsAreListedOnceWhereTheyFirstAppear) {
    RecordedDevices devices;
    // Five entries shrink to three in order of first appearance. The second camera's format must
    // not leak into the first one's list.
    devices.video = {{{"cam-1", "Desk Cam", "uvcvideo", ""}, {hd420, sd420, hd420, hd2vuy, sd420}},
                     {{"cam-2", "Other", "uvcvideo", ""}, {sd420}}};
    const std::vector<CaptureVideoFormat> expected = {hd420, sd420, hd2vuy};
    EXPECT_EQ(CaptureDeviceDiscovery::videoFormats({"cam-1", "", "", ""}, devices), expected);
    // The name matches a listed camera but the id does not, and the id alone decides.
    EXPECT_TRUE(CaptureDeviceDiscovery::videoFormats({"nobody", "Desk Cam", "", ""}, devices).empty());
}

TEST(CaptureDeviceDiscoveryTest, LookupIsByUniqueIdWithinTheMediaType) {
    RecordedDevices devices;
    // Both media types hold the same id, so a lookup that ignored the type would return the wrong
    // device for one of them.
    devices.video = {{{"shared-id", "Camera", "", ""}, {}}};
    devices.audio = {{"mic", "Microphone", "", ""}, {"shared-id", "Camera microphone", "", ""}};
    EXPECT_EQ(CaptureDeviceDiscovery::device({"shared-id", "", "", ""}, MediaType::audio, devices)->localizedName,
              "Camera microphone");
    EXPECT_EQ(CaptureDeviceDiscovery::device({"shared-id", "", "", ""}, MediaType::video, devices)->localizedName,
              "Camera");
    EXPECT_FALSE(CaptureDeviceDiscovery::device({"mic", "", "", ""}, MediaType::video, devices).has_value());
}

TEST(CaptureDeviceDiscoveryTest, V4L2FormatsBecomeSubtypesWithRatesFromTheirIntervals) {
    kestrin::V4L2DeviceDescription description;
    description.card = "Desk Cam";
    description.busInfo = "usb-0000:00:14.0-2";
    description.driver = "uvcvideo";
    // Each interval pair holds the shortest and the longest frame time in seconds. Rates are their
    // inverses, so the order turns round: 1001/60000 and 1/5 become a range from 5 to about 59.94
    // frames per second.
    description.formats = {
        {V4L2_PIX_FMT_YUYV, 1280, 720, {{{1, 30}, {1, 30}}, {{1, 15}, {1, 15}}}},
        {V4L2_PIX_FMT_MJPEG, 1920, 1080, {{{1001, 60000}, {1, 5}}}},
        {V4L2_PIX_FMT_NV12, 640, 480, {}},
        {V4L2_PIX_FMT_UYVY, 720, 576, {{{1, 25}, {1, 25}}}},
        {V4L2_PIX_FMT_GREY, 640, 480, {}},
    };
    // A format without intervals keeps an empty range list instead of being dropped, and GREY
    // passes through under its own four letters.
    const std::vector<CaptureVideoFormat> expected = {
        {1280, 720, fourCharacterCode("yuvs"), {{30, 30}, {15, 15}}},
        {1920, 1080, fourCharacterCode("dmb1"), {{5, 60000.0 / 1001.0}}},
        {640, 480, fourCharacterCode("420v"), {}},
        {720, 576, fourCharacterCode("2vuy"), {{25, 25}}},
        {640, 480, fourCharacterCode("GREY"), {}},
    };
    EXPECT_EQ(videoFormatsFromV4L2(description), expected);

    EXPECT_EQ(deviceInfoFromV4L2("/dev/v4l/by-id/usb-Desk_Cam-video-index0", description).uniqueID,
              "/dev/v4l/by-id/usb-Desk_Cam-video-index0");
    // Without a by-id name the id is the card and the bus position joined by "@", which tells two
    // cameras of the same model apart.
    const auto info = deviceInfoFromV4L2("", description);
    EXPECT_EQ(info.uniqueID, "Desk Cam@usb-0000:00:14.0-2");
    EXPECT_EQ(info.localizedName, "Desk Cam");
}

TEST(CaptureDeviceDiscoveryTest, TheSyntheticCameraIsListedOnlyWhileItsVariableHoldsAGraph) {
    const char* saved = std::getenv(kestrin::SyntheticCamera::environmentVariable);
    // Copied, because the text getenv points to may not survive the changes to the variable below.
    const std::string keep = saved ? saved : "";
    unsetenv(kestrin::SyntheticCamera::environmentVariable);
    // Built while the variable is unset and asked again after it is set, so the back-end has to
    // read the variable at each listing.
    const SystemDeviceDiscoveryBackend system;
    auto isSynthetic = [](const CaptureDeviceInfo& d) { return d.localizedName == "Synthetic camera"; };
    auto without = CaptureDeviceDiscovery::videoDevices(system);
    EXPECT_EQ(std::count_if(without.begin(), without.end(), isSynthetic), 0);

    setenv(kestrin::SyntheticCamera::environmentVariable, "testsrc2=size=1280x720:rate=30000/1001,format=nv12", 1);
    auto with = CaptureDeviceDiscovery::videoDevices(system);
    // Asserted rather than expected, because the next line dereferences what the search finds.
    ASSERT_EQ(std::count_if(with.begin(), with.end(), isSynthetic), 1);
    const auto synthetic = *std::find_if(with.begin(), with.end(), isSynthetic);
    const auto formats = CaptureDeviceDiscovery::videoFormats(synthetic, system);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].width, 1280);
    EXPECT_EQ(formats[0].mediaSubTypeText(), "420v");
    ASSERT_EQ(formats[0].frameRateRanges.size(), 1u);
    // The graph's exact fraction must survive, about 29.97, not a rounded 30.
    EXPECT_DOUBLE_EQ(formats[0].frameRateRanges[0].maxFrameRate, 30000.0 / 1001.0);

    if (saved)
        setenv(kestrin::SyntheticCamera::environmentVariable, keep.c_str(), 1);
    else
        unsetenv(kestrin::SyntheticCamera::environmentVariable);
}

TEST(CaptureDeviceDiscoveryTest, MicrophonesAreTheSoundServersCaptureSourcesWithoutMonitors) {
    // Without the test server this test fails at once; it is not skipped.
    ASSERT_NE(std::getenv("KESTRIN_TEST_PULSE_DIR"), nullptr) << "the test sound server is not running";
    const auto devices = CaptureDeviceDiscovery::audioDevices();
    auto has = [&](const std::string& id) {
        return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.uniqueID == id; });
    };
    EXPECT_TRUE(has("kestrin_48k_1ch"));
    EXPECT_TRUE(has("kestrin_96k_8ch"));
    // A monitor plays back what a sink outputs, so it is not a microphone.
    EXPECT_FALSE(has("kestrin_null.monitor"));

    // What the server delivers the 96 kHz 32-bit source in: its own rate and
    // the standard ones below it, at its own depth and the narrower ones.
    constexpr std::uint32_t integer = AudioStreamDescription::isSignedInteger | AudioStreamDescription::isPacked;
    const auto formats = CaptureDeviceDiscovery::audioFormats({"kestrin_96k_8ch", "", "", ""});
    std::set<std::int64_t> rates;
    std::set<std::int64_t> depths;
    for (const auto& format : formats) {
        EXPECT_EQ(format.channels, 8);
        EXPECT_EQ(format.formatFlags, integer);
        rates.insert(format.sampleRate);
        depths.insert(format.bitDepth);
    }
    EXPECT_EQ(rates, (std::set<std::int64_t>{16000, 24000, 32000, 44100, 48000, 88200, 96000}));
    EXPECT_EQ(depths, (std::set<std::int64_t>{16, 24, 32}));
    // Seven rates times three depths make 21 formats; a missing or repeated combination would
    // change the count.
    EXPECT_EQ(formats.size(), rates.size() * depths.size());
    // The server never switches the source: the format it runs in is confirmed
    // at once, any other refused at once (a capture takes it converted).
    CoreAudioAudioFormatSource source;
    // Both calls together must finish within half a second, which a wait for a format switch could
    // overrun.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(source.applyFormat({96000, 32, 8, integer}, "kestrin_96k_8ch"));
    // This format is among those listed above, yet it is refused: being deliverable by conversion
    // does not make it the one the source runs in.
    EXPECT_FALSE(source.applyFormat({48000, 16, 8, integer}, "kestrin_96k_8ch"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // An unknown source gives an empty list, not an error.
    EXPECT_TRUE(CaptureDeviceDiscovery::audioFormats({"no_such_source", "", "", ""}).empty());
}

} // namespace
} // namespace brellow
