/*
 * Checks the value types that describe times, frame rates, formats, capture devices and codecs:
 * how they compare, hash, print and are stored. MediaTime is the base, a fraction of a second; a
 * frame rate range is a pair of frame durations, so its shortest duration is its highest rate.
 * Formats and discovered devices build on those ranges and look them up by picture size. Equality
 * is often tested along with the hash, since unordered containers need equal values to hash alike.
 * Labels run under an English locale because digit grouping depends on it.
 */
#include "EnglishLocale.h"

#include "models/capture/CaptureDevice.h"
#include "models/capture/VideoFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace kestrin {
namespace {

using FrameRateLabels = test::EnglishLocale;

// Takes durations, not rates: min is the shortest frame and so the top rate, which makes range({1,
// 60}, {1, 1}) mean 1 to 60 fps. The preference has three states, and leaving it out is not the
// same as false.
FrameRateRange range(MediaTime min, MediaTime max, std::optional<bool> preferred = std::nullopt) {
    return {min, max, preferred};
}
FrameRateRange fixed(int fps) { return range({1, fps}, {1, fps}); }

// Passed wherever a function naming a size is wanted, so the expected texts depend on nothing but
// width and height.
QString plainName(VideoDimensions d) { return QString::number(d.width) + QStringLiteral("x") + QString::number(d.height); }

TEST(MediaTime, ComparesTheTimeItStandsFor) {
    EXPECT_EQ((MediaTime{1, 24}), (MediaTime{1000000, 24000000}));
    // Equal fractions must hash alike, so the hash can't use the raw fields: 1000000/24000000 has
    // to count as 1/24.
    EXPECT_EQ(std::hash<MediaTime>{}({1, 24}), std::hash<MediaTime>{}({1000000, 24000000}));
    // 1001/30000 is about 0.03337 s, between 1/30 (0.03333) and 1/29 (0.03448).
    EXPECT_LT((MediaTime{1001, 30000}), (MediaTime{1, 29}));
    EXPECT_GT((MediaTime{1001, 30000}), (MediaTime{1, 30}));
    // Exact where doubles are not: these differ by one part in 2^62.
    EXPECT_LT((MediaTime{INT64_MAX - 1, INT32_MAX}), (MediaTime{INT64_MAX, INT32_MAX}));
    EXPECT_NE((MediaTime{1, 0}), (MediaTime{0, 1}));
    EXPECT_NE((MediaTime{-1, 24}), (MediaTime{1, 24}));
    EXPECT_NE(std::hash<MediaTime>{}({-1, 24}), std::hash<MediaTime>{}({1, 24}));
    // INT64_MIN has no positive counterpart in 64 bits, so bringing the fraction to lowest terms
    // must work without negating it as a signed value.
    EXPECT_EQ(std::hash<MediaTime>{}({INT64_MIN, 2}), std::hash<MediaTime>{}({INT64_MIN / 2, 1}));
    // 30000/1001 stays 29.97..., not the 29.969999 of 1 / (1001 / 30000.0) printed short.
    EXPECT_EQ((MediaTime{1001, 30000}).reciprocal(), 30000.0 / 1001.0);
    // A zero value or a zero timescale gives 0 instead of a division by zero; the "0 fps" and
    // "0-60 fps" labels show the same result.
    EXPECT_EQ((MediaTime{0, 30}).reciprocal(), 0);
    EXPECT_EQ((MediaTime{1, 0}).reciprocal(), 0);
}

TEST(MediaTime, FromSecondsRefusesWhatDoesNotFit) {
    EXPECT_EQ(MediaTime::fromSeconds(0.5, 600), (MediaTime{300, 600}));
    // The last value is 2^63, one more than INT64_MAX. INT64_MAX itself becomes 2^63 when turned
    // into a double, so a plain "greater than" check against it would let this one through.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                             9223372036854775808.0}) {
        EXPECT_FALSE(MediaTime::fromSeconds(bad, 1).isValid()) << bad;
    }
    EXPECT_FALSE(MediaTime::fromSeconds(1, 0).isValid());
}

TEST(MediaTime, StoredForm) {
    const auto json = stored::Json(MediaTime{1001, 30000});
    EXPECT_EQ(json.dump(), R"({"value":1001,"timescale":30000})");
    EXPECT_EQ(json.get<MediaTime>(), (MediaTime{1001, 30000}));
    // Both keys are required and must be whole numbers; 2147483648 is one more than a 32-bit
    // timescale can hold.
    for (const char* bad : {R"({"value":1})", R"({"timescale":1})", R"({"value":1,"timescale":2147483648})",
                            R"({"value":1.5,"timescale":1})"}) {
        EXPECT_THROW(stored::Json::parse(bad).get<MediaTime>(), StoredValueError) << bad;
    }
    // Any 32-bit timescale reads; zero or below is a time that is not valid.
    for (const auto& [text, time] : {std::pair{R"({"value":1,"timescale":0})", MediaTime{1, 0}},
                                     std::pair{R"({"value":1,"timescale":-5})", MediaTime{1, -5}}}) {
        const auto read = stored::Json::parse(text).get<MediaTime>();
        EXPECT_EQ(read, time) << text;
        EXPECT_FALSE(read.isValid()) << text;
    }
}

// The label puts the lowest rate first, taken from the longest duration, and shows a single number
// when both ends are the same. Rates are cut to two decimals, so 30000/1001 reads 29.97.
TEST_F(FrameRateLabels, RangesAndRates) {
    const struct {
        FrameRateRange range;
        const char* text;
    } cases[] = {
        {fixed(30), "30 fps"},
        {range({1001, 30000}, {1001, 30000}), "29.97 fps"},
        {range({1001, 60000}, {1001, 60000}), "59.94 fps"},
        {range({1, 60}, {1, 1}), "1-60 fps"},
        {fixed(24), "24 fps"},
        {range({1, 60}, {0, 1}), "0-60 fps"}, // a zero longest duration
        {range({1, 0}, {1, 0}), "0 fps"},     // invalid durations
        {FrameRateRange::defaultRange(), "24 fps"},
        {fixed(1000), "1,000 fps"}, // the locale's grouping
        {range({1, 1200}, {1, 1}), "1-1,200 fps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.label(), QString::fromUtf8(c.text));
    }
    // A chosen rate uses its own durations, not its range's.
    const FrameRate rate{range({1, 60}, {1, 1}), {1, 25}, {1, 25}};
    EXPECT_EQ(rate.label(), QStringLiteral("25 fps"));
    EXPECT_EQ((VideoFormat{{1920, 1080}, rate}).description(plainName), QStringLiteral("1920x1080 @ 25 fps"));
    EXPECT_EQ((VideoFormat{{1920, 1080}, std::nullopt}).description(plainName), QStringLiteral("1920x1080"));
}

// Order and equality ask different questions: order looks at the top rate, equality at both
// durations. Hence 30 fps sorts before 1-60 fps.
TEST(FrameRateRange, OrderEqualityAndStoredForm) {
    const auto thirty = fixed(30);
    const auto wide = range({1, 60}, {1, 1});
    EXPECT_LT(thirty, wide);
    std::vector<FrameRateRange> sorted{wide, thirty};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<FrameRateRange>{thirty, wide}));

    const auto a = range({1, 30}, {1, 30});
    const auto b = range({1, 30}, {1, 1});
    // Both reach 30 fps, so neither sorts first, yet they differ at the low end. A sort may leave
    // such ranges in either order, and "neither is less" must not be read as "equal".
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a <= b && a >= b);

    // The preference is not stored: the text has no key for it, and it comes back unset. The two
    // still compare equal, as equality leaves it out.
    const auto preferred = range({1, 30}, {1, 15}, true);
    const auto read = stored::Json(preferred).get<FrameRateRange>();
    EXPECT_EQ(stored::Json(preferred).dump(),
              R"({"minDuration":{"value":1,"timescale":30},"maxDuration":{"value":1,"timescale":15}})");
    EXPECT_EQ(read, preferred);
    // This tests that the optional holds nothing, not that it holds false.
    EXPECT_FALSE(read.isPreferred);
    EXPECT_EQ(std::hash<FrameRateRange>{}(read), std::hash<FrameRateRange>{}(range({2, 60}, {2, 30})));
    EXPECT_THROW(stored::Json::parse(R"({"minDuration":{"value":1,"timescale":30}})").get<FrameRateRange>(),
                 StoredValueError);
}

TEST(VideoCaptureDevice, StoredForm) {
    // An unknown framework number reads as avFoundation rather than failing, and is then written
    // back as 1, so the 7 does not survive a save.
    const auto unknown = stored::Json::parse(R"({"framework":7,"uniqueId":"cam"})").get<VideoCaptureDevice>();
    EXPECT_EQ(unknown, (VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("cam"), false, {}}));
    EXPECT_EQ(stored::Json(unknown).dump(), R"({"framework":1,"uniqueId":"cam"})");

    // Options with an empty connection are not the same as no options: they are written out and
    // must come back as present.
    const VideoCaptureDevice withEmpty{CaptureFramework::blackmagic, QStringLiteral("12"), true, {}};
    const auto json = stored::Json(withEmpty);
    EXPECT_EQ(json.dump(), R"({"framework":2,"uniqueId":"12","options":{"connection":""}})");
    EXPECT_EQ(json.get<VideoCaptureDevice>(), withEmpty);
    // A missing or wrongly typed key is refused, and options, once present, must be an object with
    // a connection.
    for (const char* bad : {R"({"uniqueId":"a"})", R"({"framework":"1","uniqueId":"a"})", R"({"framework":1})",
                            R"({"framework":1,"uniqueId":"a","options":{}})", R"({"framework":1,"uniqueId":"a","options":3})"}) {
        EXPECT_THROW(stored::Json::parse(bad).get<VideoCaptureDevice>(), StoredValueError) << bad;
    }
    VideoCaptureDevice other = withEmpty;
    other.hasOptions = false;
    EXPECT_NE(other, withEmpty);
    // Unequal values may share a hash. The options flag counts for equality but not for the hash.
    EXPECT_EQ(std::hash<VideoCaptureDevice>{}(other), std::hash<VideoCaptureDevice>{}(withEmpty));
}

TEST(DiscoveredVideoDevice, BuildersAndRangeLookups) {
    const std::vector<SourceVideoFormat> formats{
        {{1280, 720}, {fixed(30)}, false},
        {{1920, 1080}, {fixed(30), range({1, 60}, {1, 1}, true)}, false},
        {{1920, 1080}, {fixed(30), fixed(25)}, true}, // first preferred 1080p: no preferred range
        {{1920, 1080}, {range({1, 50}, {1, 50}, true)}, true},
        {{3840, 2160}, {range({1, 30}, {1, 30}, false), range({1, 24}, {1, 24}, true)}, true},
    };
    const auto device = DiscoveredVideoDevice::fromAvFoundation(QStringLiteral("usb-cam"), QStringLiteral("Cam"), formats, plainName);
    EXPECT_EQ(device.subtitle, QStringLiteral("3840x2160"));
    EXPECT_EQ(device.device, (VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("usb-cam"), false, {}}));
    EXPECT_FALSE(device.allowsExternalFormatChanges);
    // The sizes are compared as a set because their order is not promised; the count above it
    // catches a size listed twice.
    const std::unordered_set<VideoDimensions> sizes(device.resolutions->begin(), device.resolutions->end());
    EXPECT_EQ(device.resolutions->size(), 3u);
    EXPECT_EQ(sizes, (std::unordered_set<VideoDimensions>{{1280, 720}, {1920, 1080}, {3840, 2160}}));
    EXPECT_EQ(device.formats->size(), formats.size());

    // 1/30 offered twice comes once; lowest top rate first.
    EXPECT_EQ(device.frameRateRanges({1920, 1080}),
              (std::vector<FrameRateRange>{fixed(25), fixed(30), fixed(50), range({1, 60}, {1, 1})}));
    // A size the device lacks gives an empty list; a device whose formats are not known at all
    // gives no value, as the default-made one below shows.
    EXPECT_EQ(device.frameRateRanges({640, 480}), std::vector<FrameRateRange>{});
    // The lookup stops at the first preferred format of that size. That is the third entry, which
    // marks no range, so neither the 1-60 range of an unpreferred format nor the later 50 fps one
    // is used.
    EXPECT_EQ(device.preferredFrameRateRange({1920, 1080}), std::nullopt);
    // The 30 fps range is marked false and passed over for the 24 fps one marked true.
    EXPECT_EQ(device.preferredFrameRateRange({3840, 2160}), fixed(24));
    EXPECT_EQ(device.preferredFrameRateRange({1280, 720}), std::nullopt);

    const DiscoveredVideoDevice unknown;
    EXPECT_FALSE(unknown.frameRateRanges({1920, 1080}));
    EXPECT_FALSE(unknown.preferredFrameRateRange({1920, 1080}));
}

TEST(DiscoveredVideoDevice, WithoutFormatsAndFromDeckLink) {
    const auto empty = DiscoveredVideoDevice::fromAvFoundation(QStringLiteral("a"), QStringLiteral("A"), {}, plainName);
    EXPECT_EQ(empty.subtitle, QStringLiteral("Maximum resolution unknown"));
    // An empty format list still counts as known, so both lists are present and empty.
    ASSERT_TRUE(empty.resolutions && empty.formats);
    EXPECT_TRUE(empty.resolutions->empty());
    EXPECT_TRUE(empty.formats->empty());

    DeckLinkDeviceInfo info;
    info.persistantID = 1234;
    info.displayName = QStringLiteral("DeckLink Mini");
    info.captureActiveVideoConnection = QStringLiteral("SDI");
    info.inputFormatDetectionSupported = true;
    info.captureVideoConnections = QStringList{QStringLiteral("SDI"), QStringLiteral("HDMI")};
    auto deckLink = DiscoveredVideoDevice::fromDeckLink(info, {{{1920, 1080}, {fixed(25)}, true}}, plainName);
    // The numeric ID becomes the text of the unique ID, and the active connection goes into the
    // options.
    EXPECT_EQ(deckLink.device,
              (VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("1234"), true, {QStringLiteral("SDI")}}));
    EXPECT_EQ(deckLink.name, QStringLiteral("DeckLink Mini"));
    EXPECT_TRUE(deckLink.allowsExternalFormatChanges);
    EXPECT_EQ(deckLink.connections, (QStringList{QStringLiteral("SDI"), QStringLiteral("HDMI")}));

    // One entry that is not a string voids the whole connection list, so "SDI" is not kept either.
    // Without a display name, the ID serves as the name.
    info.captureVideoConnections = QVariantList{QStringLiteral("SDI"), 3};
    info.displayName.reset();
    deckLink = DiscoveredVideoDevice::fromDeckLink(info, {}, plainName);
    EXPECT_TRUE(deckLink.connections.isEmpty());
    EXPECT_EQ(deckLink.name, QStringLiteral("1234"));
}

TEST(RecordingVideoCodec, CodesAndNames) {
    const char* names[] = {"H.264", "HEVC", "ProRes 422", "ProRes 422 LT", "ProRes 422 Proxy"};
    ASSERT_EQ(allRecordingVideoCodecs().size(), 5u);
    // The codes run from 1 without gaps and the list is in code order, so code 3 sits at index 2.
    // The numbers just outside, 0 and 6, give no codec.
    for (int code = 1; code <= 5; ++code) {
        const auto codec = recordingVideoCodecFromRaw(code);
        ASSERT_TRUE(codec);
        EXPECT_EQ(static_cast<int>(*codec), code);
        EXPECT_EQ(allRecordingVideoCodecs()[static_cast<std::size_t>(code - 1)], *codec);
        EXPECT_EQ(displayName(*codec), QString::fromUtf8(names[code - 1]));
    }
    EXPECT_FALSE(recordingVideoCodecFromRaw(0));
    EXPECT_FALSE(recordingVideoCodecFromRaw(6));
}

TEST(VideoFormat, EqualityIgnoresNothingButTheRangePreference) {
    // The two ranges differ in how 1/30 is written and in the preference, and neither makes the
    // formats unequal; a missing rate or another size does.
    const FrameRate a{range({1, 30}, {1, 30}, true), {1, 30}, {1, 30}};
    const FrameRate b{range({2, 60}, {2, 60}, false), {1, 30}, {1, 30}};
    EXPECT_EQ((VideoFormat{{1920, 1080}, a}), (VideoFormat{{1920, 1080}, b}));
    EXPECT_NE((VideoFormat{{1920, 1080}, a}), (VideoFormat{{1920, 1080}, std::nullopt}));
    EXPECT_NE((VideoFormat{{1920, 1080}, a}), (VideoFormat{{1280, 720}, a}));
}

} // namespace
} // namespace kestrin
