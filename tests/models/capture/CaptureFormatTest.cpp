#include "models/capture/CaptureFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>
#include <unordered_set>

using namespace kestrin;

namespace {

class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

using AudioSummary = EnglishLocale;
using FormatSummary = EnglishLocale;

// Frame durations of a rate range given in frames per second.
FrameRateRange fps(int low, int high) {
    return {MediaTime{1, high}, MediaTime{1, low}, std::nullopt};
}

TEST_F(AudioSummary, DescribesEveryFlag) {
    using F = AudioStreamBasicDescription;
    const struct {
        AudioStreamBasicDescription description;
        const char* text;
    } cases[] = {
        {{48000, F::isFloat | F::isPacked, 8, 2, 32},
         "2 ch, 48,000 Hz, 32-bit float in 8 bytes per frame (packed, low-aligned, little-endian, interleaved)"},
        {{44100, F::isBigEndian | F::isPacked | F::isAlignedHigh | F::isNonInterleaved, 3, 1, 24},
         "1 ch, 44,100 Hz, 24-bit integer in 3 bytes per frame (packed, high-aligned, big-endian, non-interleaved)"},
        {{22050.5, 0, 2, 1, 16},
         "1 ch, 22,050.5 Hz, 16-bit integer in 2 bytes per frame (unpacked, low-aligned, little-endian, interleaved)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.description.summary(), QString::fromUtf8(c.text));
    }
}

TEST_F(FormatSummary, VideoAudioAndOther) {
    CaptureFormat video;
    video.mediaType = MediaType::video;
    video.mediaSubtype = fourCharCode("420v");
    video.dimensions = {1920, 1080};
    video.videoSupportedFrameRateRanges = {fps(30, 30), fps(1, 60)};
    EXPECT_EQ(video.summary(), QStringLiteral("Supported frame rate ranges: 30.00, 1.00-60.00\n"
                                              "Max zoom factor: Unavailable on macOS\n"
                                              "Media subtype: '420v'\n"
                                              "Dimensions: 1920x1080"));

    CaptureFormat audio;
    audio.mediaType = MediaType::audio;
    audio.mediaSubtype = fourCharCode("lpcm");
    EXPECT_EQ(audio.summary(),
              QStringLiteral("Media subtype: 'lpcm'\nChannels: Unknown\nSample Rate: 0.0\nBit Depth: 0"));
    audio.audioStreamBasicDescription = AudioStreamBasicDescription{48000, 1, 8, 2, 32};
    EXPECT_EQ(audio.summary(), QStringLiteral("Media subtype: 'lpcm'\nChannels: 2\nSample Rate: 48000.0\nBit Depth: 32"));

    EXPECT_TRUE(CaptureFormat{}.summary().isEmpty());
    EXPECT_EQ(fourCharCodeText(0x00000001), QStringLiteral("0x00000001"));
}

TEST_F(FormatSummary, DeviceBlock) {
    CaptureDevice device{QStringLiteral("Camera"), QStringLiteral("usb-1"), {}};
    EXPECT_EQ(device.formatsDescription(), QStringLiteral("__________\nCamera (usb-1)\n__________\n"));
    CaptureFormat audio;
    audio.mediaType = MediaType::audio;
    audio.mediaSubtype = fourCharCode("lpcm");
    device.formats = {audio, audio};
    const QString one = audio.summary();
    EXPECT_EQ(device.formatsDescription(),
              QStringLiteral("__________\nCamera (usb-1)\n__________\n") + one + QStringLiteral("\n...\n") + one);
}

TEST(PreferredVideoSubtypes, FiveInOrder) {
    const std::vector<FourCharCode> expected = {fourCharCode("420v"), fourCharCode("420f"), fourCharCode("2vuy"),
                                                fourCharCode("v210"), fourCharCode("dmb1")};
    EXPECT_EQ(preferredVideoSubtypes(), expected);
    EXPECT_EQ(fourCharCode("420v"), 0x34323076u);
}

TEST(FittedFrameDuration, MovesIntoTheFormatsLimits) {
    CaptureFormat format;
    format.mediaType = MediaType::video;
    format.videoSupportedFrameRateRanges = {fps(1, 30)};
    const struct {
        MediaTime request;
        MediaTime fitted;
    } cases[] = {
        {{1, 60}, {20, 600}},      // faster than the format: its shortest duration
        {{2, 1}, {600, 600}},      // slower: its longest
        {{1, 25}, {1, 25}},        // inside: unchanged with its own timescale
        {{1, 30}, {1, 30}},        // on the edge
        {{0, 1}, {0, 1}},          // zero
        {{1, 0}, {1, 0}},          // invalid
        {{-1, 30}, {-1, 30}},      // negative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format.fittedFrameDuration(c.request), c.fitted) << c.request.value << "/" << c.request.timescale;
    }
    EXPECT_EQ(CaptureFormat{}.fittedFrameDuration({1, 60}), (MediaTime{1, 60}));

    // A device reporting intervals with zero fields gives no limits to fit to.
    CaptureFormat broken;
    broken.videoSupportedFrameRateRanges = {{MediaTime{0, 0}, MediaTime{0, 0}, std::nullopt}};
    EXPECT_EQ(broken.fittedFrameDuration({1, 60}), (MediaTime{1, 60}));
}

TEST(ImageOrientation, CombinedTable) {
    using O = ImageOrientation;
    EXPECT_EQ(combined(O::right, O::upMirrored), O::rightMirrored);
    EXPECT_EQ(combined(O::upMirrored, O::upMirrored), O::up);
    EXPECT_EQ(combined(O::left, O::left), O::down);
    EXPECT_EQ(combined(O::leftMirrored, O::right), O::downMirrored);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(combined(O::up, static_cast<O>(i)), static_cast<O>(i));
        // Mirroring twice takes nothing away.
        EXPECT_EQ(combined(combined(static_cast<O>(i), O::upMirrored), O::upMirrored), static_cast<O>(i));
    }
}

TEST(VideoDimensions, EqualityAndHash) {
    std::unordered_set<VideoDimensions> sizes{{1920, 1080}, {1080, 1920}, {1920, 1080}};
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_TRUE(sizes.contains({1080, 1920}));
    EXPECT_NE((VideoDimensions{1, 2}), (VideoDimensions{2, 1}));
}

class FakeDevice : public VideoCaptureDeviceControl, public CurrentVideoCaptureDeviceProvider {
public:
    bool busy = false;
    std::optional<FourCharCode> activeSubtype;
    std::optional<MediaTime> minimum, maximum;
    bool locked = false;

    bool lockForConfiguration(std::error_code& error) override {
        if (busy) {
            error = std::make_error_code(std::errc::device_or_resource_busy);
            return false;
        }
        locked = true;
        return true;
    }
    void setActiveFormat(const CaptureFormat& format) override { activeSubtype = format.mediaSubtype; }
    void setActiveFrameDurations(MediaTime min, MediaTime max) override {
        minimum = min;
        maximum = max;
    }
    void unlockForConfiguration() override { locked = false; }
    VideoCaptureDeviceControl* currentVideoCaptureDevice() override { return this; }
};

TEST(ApplyFormat, SetsFormatAndFittedDurationOrPassesTheLockError) {
    CaptureFormat format;
    format.mediaType = MediaType::video;
    format.mediaSubtype = fourCharCode("420v");
    format.videoSupportedFrameRateRanges = {fps(1, 30)};

    FakeDevice device;
    device.applyFormat(format, {1, 60});
    EXPECT_EQ(device.activeSubtype, fourCharCode("420v"));
    EXPECT_EQ(device.minimum, (MediaTime{20, 600}));
    EXPECT_EQ(device.maximum, (MediaTime{20, 600}));
    EXPECT_FALSE(device.locked);

    FakeDevice busy;
    busy.busy = true;
    try {
        busy.applyFormat(format, {1, 60});
        ADD_FAILURE() << "applied to a busy device";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::device_or_resource_busy));
    }
    EXPECT_FALSE(busy.activeSubtype);
}

} // namespace
