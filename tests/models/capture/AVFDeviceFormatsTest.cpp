/*
 * Checks the rules that turn a device's raw capture formats into ranked choices: which preset a
 * size gets, which devices are hidden, which subtype, audio rate and frame-rate range is
 * preferred. Small builders make formats and wrap them in a device. The avf format functions
 * derive ranked lists from that device, and the matching and resolution functions then work on
 * those lists. Device and derived list therefore have to be filled together, the device first. The
 * cases run on values built in memory, with no hardware opened.
 */
#include "models/capture/AVFDeviceFormats.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// The default range holds frame durations, shortest first: 1/30 s to 1 s, that is 30 down to 1
// frames a second. The array reference of five characters takes a four-letter literal plus its
// terminator, so a code of another length does not compile.
CaptureFormat video(std::int32_t w, std::int32_t h, const char (&subtype)[5], std::vector<FrameRateRange> ranges = {
                                                                                  {{1, 30}, {1, 1}, std::nullopt}}) {
    CaptureFormat f;
    f.mediaType = MediaType::video;
    f.mediaSubtype = fourCharCode(subtype);
    f.dimensions = {w, h};
    f.videoSupportedFrameRateRanges = std::move(ranges);
    return f;
}

// The default flags leave bit 1 clear; a caller passes 1 | 8 to get a format that is read as
// floating point.
CaptureFormat audio(double rate, std::uint32_t bits, std::uint32_t flags = 4 | 8) {
    CaptureFormat f;
    f.mediaType = MediaType::audio;
    AudioStreamBasicDescription d;
    d.sampleRate = rate;
    d.bitsPerChannel = bits;
    d.formatFlags = flags;
    d.channelsPerFrame = 2;
    f.audioStreamBasicDescription = d;
    return f;
}

// Two calls with the default id give distinct objects that share one uniqueID, which is how the
// reattach test makes a recreated device.
std::shared_ptr<const CaptureDevice> camera(std::vector<CaptureFormat> formats, QString id = "cam") {
    auto device = std::make_shared<CaptureDevice>();
    device->uniqueID = id;
    device->localizedName = "Desk Cam";
    device->formats = std::move(formats);
    return device;
}

TEST(AVFDeviceFormatsTest, SessionPresetsFollowTheTable) {
    // Orientation matters for the small sizes but not for the large ones: 240x320 falls to high
    // while 720x1280 gets the preset of 1280x720. A size of zero counts as low when both sides are
    // zero; 0x720 is merely unknown and gets high.
    const std::pair<VideoDimensions, SessionPreset> cases[] = {
        {{0, 0}, SessionPreset::low},           {{320, 240}, SessionPreset::p320x240},
        {{240, 320}, SessionPreset::high},      {{640, 480}, SessionPreset::p640x480},
        {{480, 640}, SessionPreset::high},      {{1280, 720}, SessionPreset::p1280x720},
        {{720, 1280}, SessionPreset::p1280x720}, {{1080, 1920}, SessionPreset::p1920x1080},
        {{2160, 3840}, SessionPreset::p3840x2160}, {{0, 720}, SessionPreset::high},
    };
    for (const auto& [size, preset] : cases)
        EXPECT_EQ(sessionPreset(size), preset) << size.width << "x" << size.height;
}

TEST(AVFDeviceFormatsTest, BlackmagicDevicesAndDevicesInUseAreFilteredOut) {
    // Name, in use, expected result. Letter case is ignored, and the maker's name alone does not
    // filter a device: the web presenter passes. Being in use filters a device whose name would
    // pass.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"Blackmagic Intensity Shuttle", false, true}, {"BLACKMAGIC DECKLINK 8K", false, true},
        {"blackmagic ultrastudio mini", false, true},  {"Blackmagic Web Presenter", false, false},
        {"Desk Cam", true, true},                      {"Desk Cam", false, false},
    };
    for (const auto& [name, inUse, out] : cases)
        EXPECT_EQ(isFilteredOut(name, inUse), out) << name << " " << inUse;
}

TEST(AVFDeviceFormatsTest, ReattachIsNeededForARecreatedOrReturnedDevice) {
    const auto current = camera({});
    const auto recreated = camera({});
    const auto other = camera({}, "other");
    // Without a current device there is nothing to reattach, even if an id is reported as
    // returned.
    EXPECT_FALSE(needsReattach(nullptr, {current}, {"cam"}));
    // A current device that is absent from the new list cannot be reattached either.
    EXPECT_FALSE(needsReattach(current, {other}, {}));
    EXPECT_FALSE(needsReattach(current, {other, current}, {}));
    // The very same object still needs it once its id is in the set, because the device went away
    // in between.
    EXPECT_TRUE(needsReattach(current, {current}, {"cam"}));
    // Same id, different object: devices are compared by identity here, not by uniqueID.
    EXPECT_TRUE(needsReattach(current, {recreated}, {}));
}

TEST(AVFDeviceFormatsTest, OnlyTheMostPreferredSubtypeOfASizeIsPreferred) {
    const auto device = camera({video(1920, 1080, "2vuy"), video(1920, 1080, "420f"), video(1920, 1080, "420v"),
                                video(640, 480, "dmb1"), video(640, 480, "yuvs"),
                                video(320, 240, "yuvs"), video(320, 240, "BGRA")});
    // Preference is decided within one size, so three formats win here: 420v over 420f and 2vuy at
    // 1920x1080, dmb1 over yuvs at 640x480, yuvs over BGRA at 320x240. The list keeps the device's
    // order.
    const auto formats = avfVideoFormats(*device);
    ASSERT_EQ(formats.size(), 7u);
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& f : formats)
        seen.emplace_back(fourCharCodeText(f.format.mediaSubtype).toStdString(), f.isPreferred);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"'2vuy'", false}, {"'420f'", false}, {"'420v'", true}, {"'dmb1'", true},
        {"'yuvs'", false}, {"'yuvs'", true},  {"'BGRA'", false},
    };
    EXPECT_EQ(seen, expected);
    // A range's preference is separate from its format's: this 2vuy format lost, yet its single
    // range is marked.
    EXPECT_EQ(formats[0].frameRateRanges.front().isPreferred, true);
}

TEST(AVFDeviceFormatsTest, AudioPreferencesDependOnTheCodec) {
    struct Case {
        const char* what;
        std::vector<CaptureFormat> formats;
        double aac;
        double pcm;
    };
    // The last two columns are the rates expected of formats marked for each codec. With 44.1 and
    // 96 kHz, AAC takes 44100 and PCM 96000; with 22050 alone, both settle for it.
    const Case cases[] = {
        {"standard and high only", {audio(44100, 24), audio(96000, 24)}, 44100, 96000},
        {"48 and 96 kHz", {audio(96000, 24), audio(48000, 24)}, 48000, 96000},
        {"only an odd rate", {audio(22050, 16)}, 22050, 22050},
        {"deepest first", {audio(48000, 16), audio(48000, 32, 1 | 8)}, 48000, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto formats = avfAudioFormats(*camera(c.formats));
        ASSERT_FALSE(formats.empty());
        for (const auto& f : formats) {
            if (f.isPreferredForCodecs.count(RecordingAudioCodec::aac)) {
                EXPECT_EQ(f.sampleRate.rawValue, c.aac);
            }
            if (f.isPreferredForCodecs.count(RecordingAudioCodec::linearPCM)) {
                EXPECT_EQ(f.sampleRate.rawValue, c.pcm);
            }
        }
        // Deepest first. The comparison is strict, so formats of equal depth may follow each other
        // in either order.
        EXPECT_TRUE(std::is_sorted(formats.begin(), formats.end(), [](const auto& a, const auto& b) {
            return a.bitDepth.depth > b.bitDepth.depth;
        }));
    }
    EXPECT_TRUE(avfAudioFormats(*camera({})).empty());
    EXPECT_TRUE(avfAudioFormats(*camera({audio(48000, 32, 1 | 8)})).front().bitDepth.isFloat);
}

FrameRate rate(MediaTime min, MediaTime max) { return FrameRate{{min, max, std::nullopt}, min, max}; }

TEST(AVFDeviceFormatsTest, TheThreePassMatchPrefersAnExactRangeOnAPreferredFormat) {
    // Both ranges reach 30 frames a second, but r30 is fixed at it while r1to30 stretches down to
    // one frame a second.
    const FrameRateRange r30{{1, 30}, {1, 30}, std::nullopt};
    const FrameRateRange r1to30{{1, 30}, {1, 1}, std::nullopt};
    DiscoveredAVFVideoDevice device;
    // The 2vuy format comes first and also has r30, so a search by list order would return it. The
    // 420v format lists r30 second, so looking at its first range alone would not find the match.
    device.device = camera({video(1920, 1080, "2vuy", {r30}), video(1920, 1080, "420v", {r1to30, r30}),
                            video(1280, 720, "2vuy", {r30})});
    device.formats = avfVideoFormats(*device.device);

    struct Case {
        const char* what;
        VideoFormat requested;
        std::optional<FourCharCode> subtype;
        bool withRate;
    };
    // A range matches on equal durations, not on containment: 1/25 s lies between 1/30 s and 1 s,
    // yet the result is the size's preferred format with no range. An unknown size gives no match
    // at all.
    const Case cases[] = {
        {"exact range on the preferred format wins over an earlier one", {{1920, 1080}, rate({1, 30}, {1, 30})},
         fourCharCode("420v"), true},
        {"a range that only contains the rate does not match", {{1920, 1080}, rate({1, 25}, {1, 25})},
         fourCharCode("420v"), false},
        {"no rate: the preferred format", {{1920, 1080}, std::nullopt}, fourCharCode("420v"), false},
        {"a non-preferred format with the range", {{1280, 720}, rate({1, 30}, {1, 30})}, fourCharCode("2vuy"), true},
        {"a size the camera lacks", {{3840, 2160}, std::nullopt}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto match = matchingDeviceFormat(device, c.requested);
        // Both sides must agree on having a value, which makes reading the expected subtype below
        // valid once there is a match.
        ASSERT_EQ(match.has_value(), c.subtype.has_value());
        if (!match)
            continue;
        EXPECT_EQ(match->first.format.mediaSubtype, *c.subtype);
        EXPECT_EQ(match->second.has_value(), c.withRate);
    }

    // Without a rate the durations come from the preferred range, else none.
    const auto fallback = *matchingDeviceFormat(device, {{1920, 1080}, std::nullopt});
    const auto plan = frameDurations(fallback.first, fallback.second);
    EXPECT_EQ(plan.minimum, (MediaTime{1, 30}));
    EXPECT_EQ(plan.maximum, (MediaTime{1, 1}));
    AVFVideoDeviceFormat bare = fallback.first;
    bare.frameRateRanges.clear();
    EXPECT_FALSE(frameDurations(bare, std::nullopt).minimum.has_value());
    // The requested durations are used as they are, even for a format that lists no ranges.
    const auto asked = frameDurations(bare, rate({1001, 30000}, {1001, 30000}));
    EXPECT_EQ(asked.minimum, (MediaTime{1001, 30000}));
}

TEST(AVFDeviceFormatsTest, ResolutionFallsBackTo720pThenToTheFirstFormat) {
    DiscoveredAVFVideoDevice both;
    both.device = camera({video(1920, 1080, "420v"), video(1280, 720, "420v")});
    both.formats = avfVideoFormats(*both.device);
    // 3840x2160 is not offered, so 720p is taken although it is second in the list. With no 720p
    // either, the first format decides, and a device without formats gives nothing.
    EXPECT_EQ(resolveCaptureResolution(both, {3840, 2160})->second, (VideoDimensions{1280, 720}));
    EXPECT_EQ(resolveCaptureResolution(both, {1920, 1080})->first, SessionPreset::p1920x1080);
    DiscoveredAVFVideoDevice single;
    single.device = camera({video(640, 480, "420v")});
    single.formats = avfVideoFormats(*single.device);
    EXPECT_EQ(*resolveCaptureResolution(single, {3840, 2160}),
              std::make_pair(SessionPreset::p640x480, VideoDimensions{640, 480}));
    DiscoveredAVFVideoDevice empty;
    empty.device = camera({});
    EXPECT_FALSE(resolveCaptureResolution(empty, {1280, 720}).has_value());
}

TEST(AVFDeviceFormatsTest, TheSyntheticCameraListsItsFormatAndMatchesItsOwnRate) {
    // 30000/1001 frames a second is a frame duration of 1001/30000 s, labelled 29.97. The request
    // further down has to use that same fraction to match the range.
    const auto probed = SyntheticCamera::probe("testsrc2=size=1920x1080:rate=30000/1001,format=nv12");
    ASSERT_TRUE(std::holds_alternative<SyntheticCameraDescription>(probed));
    DiscoveredAVFVideoDevice device;
    device.device = syntheticCaptureDevice(std::get<SyntheticCameraDescription>(probed));
    device.formats = avfVideoFormats(*device.device);
    EXPECT_EQ(device.device->localizedName, "Synthetic camera");
    ASSERT_EQ(device.formats.size(), 1u);
    EXPECT_TRUE(device.formats[0].isPreferred);
    EXPECT_EQ(device.formats[0].frameRateRanges[0].label(), "29.97 fps");

    const auto match = matchingDeviceFormat(device, {{1920, 1080}, rate({1001, 30000}, {1001, 30000})});
    ASSERT_TRUE(match.has_value());
    EXPECT_TRUE(match->first.isPreferred);
    EXPECT_TRUE(match->second.has_value());
    // The camera offers the size of its graph alone; another size is not scaled to but refused.
    EXPECT_FALSE(matchingDeviceFormat(device, {{1280, 720}, std::nullopt}).has_value());
}

} // namespace
} // namespace kestrin
