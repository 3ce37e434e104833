#include "families/emtech/widgets/EmtechWidgetParts.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

const WidgetComponentFamily& emtechCueCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered(
        "EmtechCueCustomComponent", "WIDGET_EMTECH", {"CUE_TITLE", "Q_TITLE", "PLAYER_TITLE", "STATUS_TITLE"},
        {"PLAYER_NUMBER", "CUE_NUMBER", "CUE_LABEL", "STATUS"});
    return family;
}

EmtechCueValues EmtechCueValues::decode(const nlohmann::ordered_json& object) {
    EmtechCueValues data;
    const auto observe = stored::toInteger(stored::require(object, "observePlaybacks"), "observePlaybacks", 1, 2);
    data.observePlaybacks = static_cast<WidgetEmtechObservePlaybacks>(observe);
    data.playback = stored::toInteger(stored::require(object, "playback"), "playback", INT64_MIN, INT64_MAX);
    return data;
}

void EmtechCueValues::encode(nlohmann::ordered_json& object) const {
    object["observePlaybacks"] = static_cast<int>(observePlaybacks);
    object["playback"] = playback;
}

QString emtechObservePlaybacksLabel(WidgetEmtechObservePlaybacks observe) {
    return localized(observe == WidgetEmtechObservePlaybacks::all ? "WIDGET_EMTECH_PLAYERS_ALL"
                                                                   : "WIDGET_EMTECH_PLAYERS_PLAYER");
}

const QString& emtechStateText(EmtechPlayback::State state) {
    static const QString active = localized("WIDGET_EMTECH_AXIS_ENABLED");
    static const QString inactive = localized("WIDGET_EMTECH_AXIS_DISABLED");
    return state == EmtechPlayback::State::active ? active : inactive;
}

} // namespace kestrin
