/*
 * Pins down how Recording settings are stored as JSON, read back, and adjusted once a device
 * reports what it applied. The stored-form tests start from a small valid object, alter one or a
 * few members through storedWith, and pass the result to Recording::decode, which fills in
 * fallbacks or throws StoredValueError. Encoding is checked by key order and by round trips. The
 * later tests call the reconcile methods, which compare applied with requested formats, edit the
 * chosen rate or audio format in place, and return whether anything changed.
 */
#include "models/recording/Recording.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Json = stored::Json;

// The members every stored form must have, with the given ones replaced or
// (null) removed.
Json storedWith(const Json& changes) {
    // Holds required members only. Optional ones such as quality or frameRate are left out, so a
    // case with no changes at all also tests how their absence is read.
    Json json = Json::parse(R"({"showName": "Gala", "showNumber": 7, "showNumberLength": 3,
        "preventSleepAlways": true, "dimDisplay": false, "resumeAfterInterruption": false,
        "resolution": {"width": 1920, "height": 1080}, "fileNameComponents": [1, 6, 3]})");
    // A change replaces a whole top-level member and does not merge into it, so a case that alters
    // the resolution width must give the height too.
    for (const auto& [key, value] : changes.items()) {
        // Because null means removal here, a case table cannot store an actual null. Tests that
        // need one assign it to the returned object instead.
        if (value.is_null()) json.erase(key);
        else json[key] = value;
    }
    return json;
}

// Key order is part of the stored form, hence the comparison of an ordered list. Frame rate and
// audio format are missing from it because an unset choice writes no key, not a null.
TEST(RecordingStoredForm, NewSettingsWriteEveryKeyInOrderAndReadBackEqual) {
    Recording fresh;
    const Json json = fresh.encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"showName", "showNumber", "showNumberLength", "preventSleepAlways",
                                              "dimDisplay", "resumeAfterInterruption", "stopWhenLowStorage",
                                              "stopWhenLowBattery", "resolution", "quality", "videoCodec",
                                              "audioCodec", "assignAudioChannelLayout", "fileNameComponents"}));
    // New settings write 80, which reads as high, while a stored form without the key reads as
    // ultraHigh. The starting value and the fallback for old data therefore differ, and changing
    // one must not change the other.
    EXPECT_EQ(json["quality"], 80);
    EXPECT_EQ(json["resolution"], Json::parse(R"({"width": 1280, "height": 720})"));
    EXPECT_EQ(json["fileNameComponents"], Json::parse("[1, 6, 3]"));
    EXPECT_EQ(Recording::decode(json).encode(), json);
}

// The optional members get values that differ from their read fallbacks, for example low instead
// of ultraHigh and false for the two stop options. A member lost on the way would come back as its
// fallback and fail the comparison.
TEST(RecordingStoredForm, EveryMemberAndUnknownMembersRoundTrip) {
    Recording r;
    r.showName = QStringLiteral("Hamlet");
    r.showNumber = 42;
    r.showNumberLength = 5;
    r.preventSleepAlways = false;
    r.dimDisplay = true;
    r.resumeAfterInterruption = true;
    r.stopWhenLowStorage = false;
    r.stopWhenLowBattery = false;
    r.resolution = {3840, 2160};
    // Numerator over denominator is frames per second, the inverse of the duration: 30000/1001 is
    // about 29.97 frames, each lasting 1001/30000 of a second.
    r.frameRate = RecordingFrameRate{{MediaTime{1001, 30000}, MediaTime{1001, 30000}, std::nullopt}, 30000, 1001};
    r.quality = RecordingQuality::low;
    r.videoCodec = RecordingVideoCodec::proRes422LT;
    r.audioFormat = RecordingAudioFormat{SampleRate{48000}, BitDepth{24, false}};
    r.audioCodec = RecordingAudioCodec::linearPCM;
    r.assignAudioChannelLayout = true;
    r.fileNameComponents = {FileNameComponent::showNumber, FileNameComponent::delimiterSpace};
    r.unknownMembers = Json::parse(R"({"laterOption": [1, 2]})");

    const Json json = r.encode();
    // Unknown members are written after the known ones, so the last value is the one this code
    // does not understand. It has to survive decoding and encoding again.
    EXPECT_EQ(json.back(), Json::parse("[1, 2]"));
    const Recording back = Recording::decode(json);
    EXPECT_EQ(back.encode(), json);
    // Members are also compared directly, since equal JSON alone would not reveal a value that
    // encode leaves out both times.
    EXPECT_EQ(back.frameRate, r.frameRate);
    EXPECT_EQ(back.audioFormat, r.audioFormat);
    EXPECT_EQ(back.quality, RecordingQuality::low);
    EXPECT_EQ(back.videoCodec, RecordingVideoCodec::proRes422LT);
    EXPECT_EQ(back.audioCodec, RecordingAudioCodec::linearPCM);
    EXPECT_EQ(back.showNumberLength, 5);
    // The older sleep key is read but not written. Writing both would leave two keys with opposite
    // meanings in one stored form.
    EXPECT_FALSE(json.contains("preventSleep"));
}

TEST(RecordingStoredForm, OlderAndUnlistedValuesReadAsTheirFallbacks) {
    struct Case {
        const char* name;
        Json changes;
        std::function<void(const Recording&)> check;
    };
    // The older sleep key has the inverted sense, so true there reads as false. A bare number for
    // resolution is an older code: 30 gives 1920x1080, 40 gives 3840x2160, and the unlisted 7
    // gives 1280x720. An explicit 0x0 is kept, not replaced by that fallback.
    const std::vector<Case> cases{
        {"older sleep key true", Json::parse(R"({"preventSleepAlways": null, "preventSleep": true})"),
         [](const Recording& r) { EXPECT_FALSE(r.preventSleepAlways); }},
        {"older sleep key false", Json::parse(R"({"preventSleepAlways": null, "preventSleep": false})"),
         [](const Recording& r) { EXPECT_TRUE(r.preventSleepAlways); }},
        {"resolution 30", Json::parse(R"({"resolution": 30})"),
         [](const Recording& r) { EXPECT_EQ(r.resolution, (VideoDimensions{1920, 1080})); }},
        {"resolution 40", Json::parse(R"({"resolution": 40})"),
         [](const Recording& r) { EXPECT_EQ(r.resolution, (VideoDimensions{3840, 2160})); }},
        {"resolution 7", Json::parse(R"({"resolution": 7})"),
         [](const Recording& r) { EXPECT_EQ(r.resolution, (VideoDimensions{1280, 720})); }},
        {"none chosen", Json::parse(R"({"resolution": {"width": 0, "height": 0}})"),
         [](const Recording& r) { EXPECT_EQ(r.resolution, (VideoDimensions{0, 0})); }},
        {"quality absent", Json::object(),
         [](const Recording& r) { EXPECT_EQ(r.quality, RecordingQuality::ultraHigh); }},
        {"quality 50", Json::parse(R"({"quality": 50})"),
         [](const Recording& r) { EXPECT_EQ(r.quality, RecordingQuality::ultraHigh); }},
        {"video codec 9", Json::parse(R"({"videoCodec": 9})"),
         [](const Recording& r) { EXPECT_EQ(r.videoCodec, RecordingVideoCodec::h264); }},
        {"audio codec 3", Json::parse(R"({"audioCodec": 3})"),
         [](const Recording& r) { EXPECT_EQ(r.audioCodec, RecordingAudioCodec::aac); }},
        {"options absent", Json::object(),
         [](const Recording& r) {
             // With the keys absent, both stop options read as on and the channel layout as off,
             // so older data keeps the protective behaviour.
             EXPECT_TRUE(r.stopWhenLowStorage);
             EXPECT_TRUE(r.stopWhenLowBattery);
             EXPECT_FALSE(r.assignAudioChannelLayout);
             EXPECT_FALSE(r.frameRate);
             EXPECT_FALSE(r.audioFormat);
         }},
        {"unknown components", Json::parse(R"({"fileNameComponents": [1, 2, 3, 99]})"),
         [](const Recording& r) {
             // Four numbers go in and two components come out: unlisted numbers are dropped
             // without failing the read, and the rest keep their order.
             EXPECT_EQ(r.fileNameComponents,
                       (std::vector<FileNameComponent>{FileNameComponent::showName, FileNameComponent::dateTime}));
         }},
        {"huge padding", Json::parse(R"({"showNumberLength": 1000000000})"),
         [](const Recording& r) { EXPECT_EQ(r.showNumberLength, 10); }},
        {"integral numbers", Json::parse(R"({"quality": 80.0, "videoCodec": 3.0, "audioCodec": 2.0})"),
         [](const Recording& r) {
             EXPECT_EQ(r.quality, RecordingQuality::high);
             EXPECT_EQ(r.videoCodec, RecordingVideoCodec::proRes422);
             EXPECT_EQ(r.audioCodec, RecordingAudioCodec::linearPCM);
         }},
        {"fractions fall back", Json::parse(R"({"quality": 80.5, "videoCodec": 3.5, "audioCodec": 2.5})"),
         [](const Recording& r) {
             // Fractions are neither truncated nor rounded. Cutting 80.5, 3.5 and 2.5 down to 80,
             // 3 and 2 would give the values of the previous case instead of the fallbacks.
             EXPECT_EQ(r.quality, RecordingQuality::ultraHigh);
             EXPECT_EQ(r.videoCodec, RecordingVideoCodec::h264);
             EXPECT_EQ(r.audioCodec, RecordingAudioCodec::aac);
         }},
    };
    for (const auto& c : cases) {
        // The checks run inside lambdas, so without this trace a failure would not say which case
        // it came from.
        SCOPED_TRACE(c.name);
        c.check(Recording::decode(storedWith(c.changes)));
    }
    // An optional member stored as null reads as absent.
    Json nulls = storedWith(Json::object());
    // The nulls are assigned directly because storedWith would erase the keys, which would only
    // repeat the absent case.
    for (const char* key : {"stopWhenLowStorage", "stopWhenLowBattery", "assignAudioChannelLayout", "frameRate",
                            "audioFormat", "quality", "videoCodec", "audioCodec"})
        nulls[key] = nullptr;
    const Recording read = Recording::decode(nulls);
    EXPECT_TRUE(read.stopWhenLowStorage);
    EXPECT_TRUE(read.stopWhenLowBattery);
    EXPECT_FALSE(read.assignAudioChannelLayout);
    EXPECT_FALSE(read.frameRate);
    EXPECT_FALSE(read.audioFormat);
    EXPECT_EQ(read.quality, RecordingQuality::ultraHigh);
    // The base object's true is overwritten with null, so the false expected below can only come
    // from inverting the older key.
    Json olderSleep = storedWith(Json::parse(R"({"preventSleep": true})"));
    olderSleep["preventSleepAlways"] = nullptr;
    EXPECT_FALSE(Recording::decode(olderSleep).preventSleepAlways);
}

TEST(RecordingStoredForm, MissingOrWrongRequiredMembersFailTheRead) {
    // A null in this table removes the key. Having a fallback does not excuse a malformed value:
    // frameRate may be absent, but once present it needs its range. Likewise an unlisted component
    // number is dropped while a text component throws. The width 2147483648 is one more than a
    // signed 32-bit integer holds.
    const std::vector<std::pair<const char*, Json>> cases{
        {"no show name", Json::parse(R"({"showName": null})")},
        {"number as text", Json::parse(R"({"showNumber": "7"})")},
        {"no padding", Json::parse(R"({"showNumberLength": null})")},
        {"no sleep key at all", Json::parse(R"({"preventSleepAlways": null})")},
        {"no dim display", Json::parse(R"({"dimDisplay": null})")},
        {"resume as number", Json::parse(R"({"resumeAfterInterruption": 1})")},
        {"resolution text", Json::parse(R"({"resolution": "1080p"})")},
        {"resolution beyond 32 bits", Json::parse(R"({"resolution": {"width": 2147483648, "height": 1080}})")},
        {"no components", Json::parse(R"({"fileNameComponents": null})")},
        {"component text", Json::parse(R"({"fileNameComponents": [1, "x"]})")},
        {"frame rate without range", Json::parse(R"({"frameRate": {"numerator": 30, "denominator": 1}})")},
        {"audio format without depth", Json::parse(R"({"audioFormat": {"sampleRate": 48000}})")},
    };
    for (const auto& [name, changes] : cases) {
        EXPECT_THROW(Recording::decode(storedWith(changes)), StoredValueError) << name;
    }
    // The top level must be an object; an empty array is refused, not read as settings with
    // nothing in them.
    EXPECT_THROW(Recording::decode(Json::array()), StoredValueError);
    // Any value of the type reads: a size, rate or fraction no device offers
    // is asked for and refused like any other.
    const std::vector<std::pair<const char*, Json>> read{
        {"resolution huge", Json::parse(R"({"resolution": {"width": 1000000, "height": 1080}})")},
        {"resolution negative", Json::parse(R"({"resolution": {"width": -4, "height": 1080}})")},
        {"frame rate zero numerator",
         Json::parse(R"({"frameRate": {"range": {"minDuration": {"value": 1, "timescale": 30},
                         "maxDuration": {"value": 1, "timescale": 30}}, "numerator": 0, "denominator": 1}})")},
        {"frame rate numerator beyond 32 bits",
         Json::parse(R"({"frameRate": {"range": {"minDuration": {"value": 1, "timescale": 30},
                         "maxDuration": {"value": 1, "timescale": 30}}, "numerator": 4294967296, "denominator": 1}})")},
        {"frame rate negative denominator",
         Json::parse(R"({"frameRate": {"range": {"minDuration": {"value": 1, "timescale": 30},
                         "maxDuration": {"value": 1, "timescale": 30}}, "numerator": 30, "denominator": -1}})")},
        {"audio format zero rate",
         Json::parse(R"({"audioFormat": {"sampleRate": 0, "bitDepth": {"depth": 24, "float": false}}})")},
    };
    for (const auto& [name, changes] : read) {
        const auto stored = storedWith(changes);
        // Only the first changed key is compared, so each row here must change exactly one member.
        // The value has to come back exactly as stored, without clamping.
        EXPECT_EQ(Recording::decode(stored).encode().at(changes.items().begin().key()),
                  stored.at(changes.items().begin().key()))
            << name;
    }
    // A numerator no timescale holds gives no time, which no format matches.
    const FrameRateRange range{MediaTime{1, 30}, MediaTime{1, 30}, std::nullopt};
    // The 64-bit cast is needed because shifting a 32-bit int by 32 is undefined. The extra
    // parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_FALSE((RecordingFrameRate{range, std::int64_t(1) << 32, 1}.frameRate().minDuration.isValid()));
    EXPECT_FALSE((RecordingFrameRate{range, 0, 1}.frameRate().minDuration.isValid()));
    EXPECT_EQ((RecordingFrameRate{range, 30, 1}.frameRate().minDuration), (MediaTime{1, 30}));
}

TEST(RecordingStoredForm, FrameRatesCompareByDurationAsTimes) {
    const FrameRateRange range{MediaTime{1, 60}, MediaTime{1, 30}, true};
    // 60/2 and 30/1 both give a frame of 1/30 second, so the durations match, while equality still
    // tells the stored numbers apart.
    const RecordingFrameRate sixtyHalves{range, 60, 2};
    const RecordingFrameRate thirty{range, 30, 1};
    EXPECT_TRUE(sixtyHalves.hasSameFrameDuration(thirty));
    EXPECT_NE(sixtyHalves, thirty);
    EXPECT_FALSE(thirty.hasSameFrameDuration(RecordingFrameRate{range, 25, 1}));
    // A chosen 29.97 format: timescale over the shortest frame's value.
    const FrameRate chosen{range, MediaTime{1001, 30000}, MediaTime{1001, 30000}};
    const auto made = RecordingFrameRate::from(chosen);
    EXPECT_EQ(made.numerator, 30000);
    EXPECT_EQ(made.denominator, 1001);
    EXPECT_EQ(made.frameRate().minDuration, (MediaTime{1001, 30000}));
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

const FrameRateRange ntscRange{MediaTime{1001, 30000}, MediaTime{1001, 30000}, std::nullopt};

// The choice survives only if the applied duration equals the chosen one. If just the range
// differs, the applied range is taken over; a different duration, such as 1/25, clears the rate
// instead of adopting it. No applied format clears it as well.
TEST(RecordingReconcile, AppliedVideoFormatKeepsReplacesOrClearsTheChoice) {
    const FrameRate requested{ntscRange, MediaTime{1001, 30000}, MediaTime{1001, 30000}};
    // Spans 1001/30000 of a second to one second, so both the chosen duration and 1/25 lie within
    // it.
    const FrameRateRange wide{MediaTime{1001, 30000}, MediaTime{1, 1}, std::nullopt};
    struct Case {
        const char* name;
        std::optional<VideoFormat> applied;
        bool changed;
        std::optional<RecordingFrameRate> expected;
    };
    const auto chosen = RecordingFrameRate::from(requested);
    const std::vector<Case> cases{
        {"nothing applied", std::nullopt, true, std::nullopt},
        {"applied as asked", VideoFormat{{1920, 1080}, requested}, false, chosen},
        {"same duration, other range",
         VideoFormat{{1920, 1080}, FrameRate{wide, MediaTime{1001, 30000}, MediaTime{1001, 30000}}}, true,
         RecordingFrameRate{wide, 30000, 1001}},
        {"other duration", VideoFormat{{1920, 1080}, FrameRate{wide, MediaTime{1, 25}, MediaTime{1, 25}}}, true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r;
        // Matches the size in the applied formats, so the returned flag depends on the frame rate
        // alone.
        r.resolution = {1920, 1080};
        r.frameRate = chosen;
        EXPECT_EQ(r.reconcileVideoFormat(c.applied, VideoFormat{{1920, 1080}, requested}), c.changed);
        EXPECT_EQ(r.frameRate, c.expected);
    }
    // Without a chosen rate there is nothing to lose; a new size is taken.
    Recording none;
    EXPECT_FALSE(none.reconcileVideoFormat(std::nullopt, VideoFormat{{1280, 720}, std::nullopt}));
    EXPECT_TRUE(none.reconcileVideoFormat(VideoFormat{{1920, 1080}, std::nullopt}, VideoFormat{{1280, 720}, std::nullopt}));
    EXPECT_EQ(none.resolution, (VideoDimensions{1920, 1080}));
}

// Rate and depth are treated differently: another sample rate clears the choice, while another
// depth at the same rate replaces it with what was applied.
TEST(RecordingReconcile, AppliedAudioFormatKeepsReplacesOrClearsTheChoice) {
    const AudioFormat asked{SampleRate{48000}, BitDepth{24, false}};
    struct Case {
        const char* name;
        std::optional<AudioFormat> applied;
        // Empty means no particular format was asked for. The choice then stays and no change is
        // reported, even though 44100 at 16 bits was applied against a chosen 48000 at 24.
        std::optional<AudioFormat> requested;
        bool changed;
        std::optional<RecordingAudioFormat> expected;
    };
    const RecordingAudioFormat chosen{SampleRate{48000}, BitDepth{24, false}};
    const std::vector<Case> cases{
        {"nothing applied", std::nullopt, asked, true, std::nullopt},
        {"other rate", AudioFormat{SampleRate{44100}, BitDepth{24, false}}, asked, true, std::nullopt},
        {"other depth", AudioFormat{SampleRate{48000}, BitDepth{32, true}}, asked, true,
         RecordingAudioFormat{SampleRate{48000}, BitDepth{32, true}}},
        {"as asked", asked, asked, false, chosen},
        {"nothing asked", AudioFormat{SampleRate{44100}, BitDepth{16, false}}, std::nullopt, false, chosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r;
        r.audioFormat = chosen;
        // The applied format comes first and the requested one second. Both have the same type, so
        // swapping them would still compile.
        EXPECT_EQ(r.reconcileAudioFormat(c.applied, c.requested), c.changed);
        EXPECT_EQ(r.audioFormat, c.expected);
    }
}

} // namespace
} // namespace kestrin
