#include "families/showmotion/model/ShowMotionMessages.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

using CueFeedDatagram::required;
using CueFeedDatagram::requiredText;

QString label(ShowMotionPlayback::State state) {
    using State = ShowMotionPlayback::State;
    switch (state) {
    case State::running: return localized("WIDGET_SHOW_MOTION_CUE_STATE_RUNNING_LABEL");
    case State::systemFault: return localized("WIDGET_SHOW_MOTION_CUE_STATE_SYSTEM_FAULT_LABEL");
    case State::completed: return localized("WIDGET_SHOW_MOTION_CUE_STATE_COMPLETED_LABEL");
    case State::loaded: return localized("WIDGET_SHOW_MOTION_CUE_STATE_LOADED_LABEL");
    }
    return localized("WIDGET_SHOW_MOTION_CUE_STATE_SYSTEM_FAULT_LABEL");
}

namespace ShowMotionMessages {

ShowMotionPlayback::State stateFromText(std::string_view text) noexcept {
    using State = ShowMotionPlayback::State;
    if (text == "Running") return State::running;
    if (text == "Completed") return State::completed;
    if (text == "Loaded") return State::loaded;
    return State::systemFault;
}

ShowMotionInfo decode(const CueFeedDatagram::Value& json) {
    CueFeedDatagram::toObject(json, "datagram");
    ShowMotionInfo info;
    info.showMotion = requiredText(json, "showMotion");
    const auto& playback = required(json, "playback");
    CueFeedDatagram::toObject(playback, "playback");
    info.playback.cue = CueFeedDatagram::toDouble(required(playback, "cue"), "cue");
    info.playback.state = stateFromText(CueFeedDatagram::toString(required(playback, "state"), "state"));
    info.playback.label = requiredText(playback, "label");
    return info;
}

ShowMotionInfo decodeDatagram(std::span<const std::uint8_t> bytes) {
    return CueFeedDatagram::decodeWith(bytes, [](const CueFeedDatagram::Value& json) { return decode(json); });
}

} // namespace ShowMotionMessages

} // namespace kestrin
