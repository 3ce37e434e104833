#include "families/hudson/widgets/HudsonWidgetParts.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

const std::vector<WidgetHudsonObservePlaybacks>& allObservePlaybacks() {
    static const std::vector<WidgetHudsonObservePlaybacks> all{WidgetHudsonObservePlaybacks::all,
                                                               WidgetHudsonObservePlaybacks::single};
    return all;
}

QString label(WidgetHudsonObservePlaybacks observe) {
    return localized(observe == WidgetHudsonObservePlaybacks::all ? "WIDGET_HUDSON_PLAYBACKS_LATEST_LABEL"
                                                                  : "WIDGET_HUDSON_PLAYBACKS_SINGLE_LABEL");
}

HudsonPlaybackChoice HudsonPlaybackChoice::decode(const nlohmann::ordered_json& object) {
    HudsonPlaybackChoice choice;
    const auto raw = stored::toInteger(stored::require(object, "observePlaybacks"), "observePlaybacks", INT64_MIN,
                                       INT64_MAX);
    if (raw == 1)
        choice.observePlaybacks = WidgetHudsonObservePlaybacks::all;
    else if (raw == 2)
        choice.observePlaybacks = WidgetHudsonObservePlaybacks::single;
    else
        throw StoredValueError("The value of \"observePlaybacks\" is neither 1 nor 2.");
    choice.playback = QString::fromStdString(stored::toString(stored::require(object, "playback"), "playback"));
    return choice;
}

void HudsonPlaybackChoice::encode(nlohmann::ordered_json& object) const {
    object["observePlaybacks"] = static_cast<int>(observePlaybacks);
    object["playback"] = playback.toStdString();
}

const WidgetComponentFamily& hudsonCueCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered(
        "HudsonCueCustomComponent", "WIDGET_HUDSON", {"PLAYBACK_TITLE", "CUE_TITLE", "Q_TITLE"},
        {"PLAYBACK_NUMBER", "CUE_NUMBER", "LABEL", "STATE"});
    return family;
}

const WidgetComponentFamily& hudsonElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed(
        "HudsonElapsedCustomComponent", 52, {{"WIDGET_HUDSON", "PLAYBACK_TITLE", "PLAYBACK_NUMBER"}});
    return family;
}

} // namespace kestrin
