#include "models/recording/Recording.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace kestrin {

namespace {

constexpr std::array<std::string_view, 16> knownKeys{
    "showName",   "showNumber",  "showNumberLength", "preventSleepAlways", "preventSleep",
    "dimDisplay", "resumeAfterInterruption",         "stopWhenLowStorage", "stopWhenLowBattery",
    "resolution", "frameRate",   "quality",          "videoCodec",         "audioFormat",
    "audioCodec", "assignAudioChannelLayout"};

bool isKnown(std::string_view key) {
    return key == "fileNameComponents" || std::find(knownKeys.begin(), knownKeys.end(), key) != knownKeys.end();
}

// Any 32-bit size: 0 x 0 stands for none chosen, and a size no capture
// format offers is asked for and refused like any other.
VideoDimensions readResolution(const stored::Json& value) {
    if (value.is_object()) {
        const auto width = stored::toInteger(stored::require(value, "width"), "width", INT32_MIN, INT32_MAX);
        const auto height = stored::toInteger(stored::require(value, "height"), "height", INT32_MIN, INT32_MAX);
        return {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    }
    // The older form: a number standing for one of three sizes.
    const auto legacy = stored::toInteger(value, "resolution", std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max());
    if (legacy == 40) return {3840, 2160};
    if (legacy == 30) return {1920, 1080};
    return {1280, 720};
}

// Optional integers whose unlisted values fall back rather than fail; a
// number with an integral value counts (80.0 is 80), null reads as absent.
std::optional<std::int64_t> optionalInteger(const stored::Json& json, const char* key) {
    const auto* value = stored::find(json, key, true);
    if (!value) return std::nullopt;
    try {
        return stored::toInteger(*value, key, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max());
    } catch (const StoredValueError&) {
        return std::nullopt;
    }
}

bool optionalBool(const stored::Json& json, const char* key, bool absent) {
    const auto* value = stored::find(json, key, true);
    return value ? stored::toBool(*value, key) : absent;
}

} // namespace

std::int64_t storedValue(RecordingQuality quality) { return (static_cast<std::int64_t>(quality) + 1) * 20; }

std::optional<RecordingQuality> recordingQualityFromRaw(std::int64_t raw) {
    for (const auto quality : allRecordingQualities()) {
        if (storedValue(quality) == raw) return quality;
    }
    return std::nullopt;
}

LocalizedStringResource label(RecordingQuality quality) {
    switch (quality) {
    case RecordingQuality::ultraLow: return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_LOW_LABEL");
    case RecordingQuality::low: return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_LOW_LABEL");
    case RecordingQuality::medium: return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_MEDIUM_LABEL");
    case RecordingQuality::high: return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_HIGH_LABEL");
    case RecordingQuality::ultraHigh:
        return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_HIGH_LABEL");
    }
    return LocalizedStringResource::plain("SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_HIGH_LABEL");
}

const std::vector<RecordingQuality>& allRecordingQualities() {
    static const std::vector<RecordingQuality> all{RecordingQuality::ultraLow, RecordingQuality::low,
                                                   RecordingQuality::medium, RecordingQuality::high,
                                                   RecordingQuality::ultraHigh};
    return all;
}

const char* caseName(RecordingQuality quality) {
    switch (quality) {
    case RecordingQuality::ultraLow: return "ultraLow";
    case RecordingQuality::low: return "low";
    case RecordingQuality::medium: return "medium";
    case RecordingQuality::high: return "high";
    case RecordingQuality::ultraHigh: return "ultraHigh";
    }
    return "";
}

void to_json(stored::Json& json, const RecordingAudioFormat& format) {
    json = stored::Json::object();
    json["sampleRate"] = stored::number(format.sampleRate.rawValue, "sampleRate");
    json["bitDepth"] = format.bitDepth;
}

void from_json(const stored::Json& json, RecordingAudioFormat& format) {
    stored::toObject(json, "audioFormat");
    RecordingAudioFormat read;
    // Any rate: the capture device is asked for one of the rates it offers.
    read.sampleRate.rawValue = stored::toDouble(stored::require(json, "sampleRate"), "sampleRate");
    read.bitDepth = stored::require(json, "bitDepth").get<BitDepth>();
    format = read;
}

RecordingFrameRate RecordingFrameRate::from(const FrameRate& rate) {
    return {rate.range, rate.minDuration.timescale, rate.minDuration.value};
}

FrameRate RecordingFrameRate::frameRate() const {
    // A numerator no timescale holds gives no time, which no format matches.
    const bool fits = numerator >= 1 && numerator <= std::numeric_limits<std::int32_t>::max();
    const MediaTime duration = fits ? MediaTime{denominator, static_cast<std::int32_t>(numerator)} : MediaTime{};
    return {range, duration, duration};
}

bool RecordingFrameRate::hasSameFrameDuration(const RecordingFrameRate& other) const {
    return frameRate().minDuration == other.frameRate().minDuration;
}

void to_json(stored::Json& json, const RecordingFrameRate& rate) {
    json = stored::Json::object();
    json["range"] = rate.range;
    json["numerator"] = rate.numerator;
    json["denominator"] = rate.denominator;
}

void from_json(const stored::Json& json, RecordingFrameRate& rate) {
    stored::toObject(json, "frameRate");
    RecordingFrameRate read;
    read.range = stored::require(json, "range").get<FrameRateRange>();
    read.numerator = stored::toInteger(stored::require(json, "numerator"), "numerator",
                                       std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    read.denominator = stored::toInteger(stored::require(json, "denominator"), "denominator",
                                         std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    rate = read;
}

stored::Json Recording::encode() const {
    stored::Json json = stored::Json::object();
    json["showName"] = showName.toStdString();
    json["showNumber"] = showNumber;
    json["showNumberLength"] = showNumberLength;
    json["preventSleepAlways"] = preventSleepAlways;
    json["dimDisplay"] = dimDisplay;
    json["resumeAfterInterruption"] = resumeAfterInterruption;
    json["stopWhenLowStorage"] = stopWhenLowStorage;
    json["stopWhenLowBattery"] = stopWhenLowBattery;
    json["resolution"] = stored::Json{{"width", resolution.width}, {"height", resolution.height}};
    if (frameRate) json["frameRate"] = *frameRate;
    json["quality"] = storedValue(quality);
    json["videoCodec"] = static_cast<int>(videoCodec);
    if (audioFormat) json["audioFormat"] = *audioFormat;
    json["audioCodec"] = static_cast<int>(audioCodec);
    json["assignAudioChannelLayout"] = assignAudioChannelLayout;
    stored::Json components = stored::Json::array();
    for (const auto component : fileNameComponents) components.push_back(static_cast<int>(component));
    json["fileNameComponents"] = std::move(components);
    for (const auto& [key, value] : unknownMembers.items())
        if (!json.contains(key)) json[key] = value;
    return json;
}

Recording Recording::decode(const stored::Json& json) {
    stored::toObject(json, "recording");
    Recording r;
    r.showName = QString::fromStdString(stored::toString(stored::require(json, "showName"), "showName"));
    r.showNumber = stored::toInteger(stored::require(json, "showNumber"), "showNumber",
                                     std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    // Padding beyond the formatter's ten digits would only make huge names.
    const auto length = stored::toInteger(stored::require(json, "showNumberLength"), "showNumberLength",
                                          std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max());
    r.showNumberLength = static_cast<int>(std::clamp<std::int64_t>(length, 1, 10));
    if (const auto* always = stored::find(json, "preventSleepAlways", true))
        r.preventSleepAlways = stored::toBool(*always, "preventSleepAlways");
    else
        r.preventSleepAlways = !stored::toBool(stored::require(json, "preventSleep"), "preventSleep");
    r.dimDisplay = stored::toBool(stored::require(json, "dimDisplay"), "dimDisplay");
    r.resumeAfterInterruption = stored::toBool(stored::require(json, "resumeAfterInterruption"), "resumeAfterInterruption");
    r.stopWhenLowStorage = optionalBool(json, "stopWhenLowStorage", true);
    r.stopWhenLowBattery = optionalBool(json, "stopWhenLowBattery", true);
    r.resolution = readResolution(stored::require(json, "resolution"));
    if (const auto* rate = stored::find(json, "frameRate", true)) r.frameRate = rate->get<RecordingFrameRate>();
    r.quality = RecordingQuality::ultraHigh;
    if (const auto value = optionalInteger(json, "quality")) {
        for (int q = 0; q <= static_cast<int>(RecordingQuality::ultraHigh); ++q)
            if (storedValue(static_cast<RecordingQuality>(q)) == *value) r.quality = static_cast<RecordingQuality>(q);
    }
    r.videoCodec = RecordingVideoCodec::h264;
    if (const auto value = optionalInteger(json, "videoCodec"); value && *value >= 1 && *value <= 5)
        r.videoCodec = static_cast<RecordingVideoCodec>(*value);
    if (const auto* format = stored::find(json, "audioFormat", true)) r.audioFormat = format->get<RecordingAudioFormat>();
    const auto audio = optionalInteger(json, "audioCodec");
    r.audioCodec = audio && *audio == 2 ? RecordingAudioCodec::linearPCM : RecordingAudioCodec::aac;
    r.assignAudioChannelLayout = optionalBool(json, "assignAudioChannelLayout", false);
    r.fileNameComponents.clear();
    for (const auto& element : stored::toArray(stored::require(json, "fileNameComponents"), "fileNameComponents")) {
        const auto raw = stored::toInteger(element, "fileNameComponents", std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max());
        if (const auto component = fileNameComponentFromRaw(raw))
            r.fileNameComponents.push_back(*component);
    }
    for (const auto& [key, value] : json.items())
        if (!isKnown(key)) r.unknownMembers[key] = value;
    return r;
}

} // namespace kestrin
