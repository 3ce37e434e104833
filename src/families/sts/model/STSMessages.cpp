/*
 * Turns the bytes of one datagram into an STSInfo or a plain text. JSON enters through
 * decodeDatagram, which leaves parsing to the shared cue feed code and hands the parsed value to
 * decode, which builds one cue for each member of the playback object. Required texts pass through
 * one helper that checks and composes them, so equal texts compare equal later on. The label
 * strings are the only state kept between calls.
 */
#include "families/sts/model/STSMessages.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

namespace {

QString composed(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

QString requiredString(const CueFeedDatagram::Value& object, const char* key) {
    // Strings only: a cue number sent as a number is refused, not converted.
    return composed(CueFeedDatagram::requiredText(object, key));
}

STSCue decodeCue(const CueFeedDatagram::Value& value) {
    // Called for its check alone: a playback that is not an object is refused before its members
    // are read.
    CueFeedDatagram::toObject(value, "playback");
    STSCue cue;
    cue.number = requiredString(value, "cue");
    // A missing state refuses the datagram, but an unfamiliar word does not: "started" in lower
    // case gives a cue whose state is unknown.
    cue.state = STSCue::stateFromText(CueFeedDatagram::toString(CueFeedDatagram::required(value, "state"), "state"));
    cue.label = requiredString(value, "label");
    return cue;
}

} // namespace

STSCue::State STSCue::stateFromText(std::string_view text) noexcept {
    if (text == "Started") return State::started;
    if (text == "Loaded") return State::loaded;
    if (text == "Unloaded") return State::unloaded;
    return State::unknown;
}

std::optional<STSCue::State> STSCue::stateFromRaw(std::int64_t raw) noexcept {
    // The range is tested before the cast because the cast narrows to int: 4294967296 would
    // otherwise come out as 0, started. A state added to the enum needs the upper bound raised
    // with it.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<State>(raw);
}

QString label(STSCue::State state) {
    static const QString started = localized("WIDGET_STS_CUE_STATE_STARTED_LABEL");
    static const QString loaded = localized("WIDGET_STS_CUE_STATE_LOADED_LABEL");
    static const QString unloaded = localized("WIDGET_STS_CUE_STATE_UNLOADED_LABEL");
    static const QString unknown = localized("WIDGET_STS_CUE_STATE_UNKNOWN_LABEL");
    switch (state) {
    case STSCue::State::started: return started;
    case STSCue::State::loaded: return loaded;
    case STSCue::State::unloaded: return unloaded;
    case STSCue::State::unknown: return unknown;
    }
    // Reached only by a value that is none of the enumerators, which a cast can produce.
    return unknown;
}

namespace STSMessages {

STSInfo decode(const CueFeedDatagram::Value& json) {
    CueFeedDatagram::toObject(json, "datagram");
    STSInfo info;
    info.siliconTheatreScenery = requiredString(json, "siliconTheatreScenery");
    const auto table = CueFeedDatagram::toObject(CueFeedDatagram::required(json, "playback"), "playback");
    // Names are composed before they become keys, so an accented letter sent once as one code
    // point and once as letter plus accent names the same playback.
    for (const auto& [name, member] : CueFeedDatagram::members(table))
        info.playback.insert(composed(QString::fromUtf8(name.data(), qsizetype(name.size()))), decodeCue(member));
    return info;
}

STSInfo decodeDatagram(std::span<const std::uint8_t> bytes) {
    return CueFeedDatagram::decodeWith(bytes, [](const CueFeedDatagram::Value& json) { return decode(json); });
}

QString decodeText(std::span<const std::uint8_t> bytes) {
    // The explicit length keeps whatever follows a zero byte in the datagram.
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace STSMessages

} // namespace kestrin
