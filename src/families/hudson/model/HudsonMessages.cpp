#include "families/hudson/model/HudsonMessages.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

using CueFeedDatagram::required;
using CueFeedDatagram::requiredText;

namespace {

HudsonCue decodeCue(const CueFeedDatagram::Value& value) {
    CueFeedDatagram::toObject(value, "playback");
    HudsonCue cue;
    cue.cue = CueFeedDatagram::toDouble(required(value, "cue"), "cue");
    cue.state = HudsonCue::stateFromText(CueFeedDatagram::toString(required(value, "state"), "state"));
    cue.label = requiredText(value, "label");
    return cue;
}

} // namespace

HudsonCue::State HudsonCue::stateFromText(std::string_view text) noexcept {
    if (text == "Running") return State::running;
    if (text == "Completed") return State::completed;
    if (text == "Loaded") return State::loaded;
    return State::stopped;
}

std::optional<HudsonCue::State> HudsonCue::stateFromRaw(std::int64_t raw) noexcept {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<State>(raw);
}

QString label(HudsonCue::State state) {
    switch (state) {
    case HudsonCue::State::running: return localized("WIDGET_HUDSON_CUE_STATE_RUNNING_LABEL");
    case HudsonCue::State::stopped: return localized("WIDGET_HUDSON_CUE_STATE_STOPPED_LABEL");
    case HudsonCue::State::completed: return localized("WIDGET_HUDSON_CUE_STATE_COMPLETED_LABEL");
    case HudsonCue::State::loaded: return localized("WIDGET_HUDSON_CUE_STATE_LOADED_LABEL");
    }
    return localized("WIDGET_HUDSON_CUE_STATE_STOPPED_LABEL");
}

namespace HudsonMessages {

QString cueNumberText(double cue) { return CueFeedDatagram::cueNumberText(cue); }

HudsonInfo decode(const CueFeedDatagram::Value& json) {
    CueFeedDatagram::toObject(json, "datagram");
    HudsonInfo info;
    info.hudsonScenic = requiredText(json, "hudsonScenic");
    const auto table = CueFeedDatagram::toObject(required(json, "playback"), "playback");
    for (const auto& [name, member] : CueFeedDatagram::members(table))
        info.playback.insert(QString::fromUtf8(name.data(), qsizetype(name.size())), decodeCue(member));
    return info;
}

HudsonInfo decodeDatagram(std::span<const std::uint8_t> bytes) {
    return CueFeedDatagram::decodeWith(bytes, [](const CueFeedDatagram::Value& json) { return decode(json); });
}

} // namespace HudsonMessages

} // namespace kestrin
