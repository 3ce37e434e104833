#include "families/emtech/widgets/EmtechWidgetParts.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

const WidgetComponentFamily& emtechCueCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_CUE_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE"},
            {2, S::title, "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_Q_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE"},
            {3, S::title, "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_PLAYER_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_TITLE"},
            {4, S::title, "WIDGET_EMTECH_COMPONENT_FULL_STATUS_TITLE", "WIDGET_EMTECH_COMPONENT_BRIEF_STATUS_TITLE",
             "WIDGET_EMTECH_COMPONENT_FULL_STATUS_TITLE"},
            {5, S::data, "WIDGET_EMTECH_COMPONENT_FULL_PLAYER_NUMBER", "WIDGET_EMTECH_COMPONENT_BRIEF_PLAYER_NUMBER", ""},
            {6, S::data, "WIDGET_EMTECH_COMPONENT_FULL_CUE_NUMBER", "WIDGET_EMTECH_COMPONENT_BRIEF_CUE_NUMBER", ""},
            {7, S::data, "WIDGET_EMTECH_COMPONENT_FULL_CUE_LABEL", "WIDGET_EMTECH_COMPONENT_BRIEF_CUE_LABEL", ""},
            {8, S::data, "WIDGET_EMTECH_COMPONENT_FULL_STATUS", "WIDGET_EMTECH_COMPONENT_BRIEF_STATUS", ""},
            {9, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("EmtechCueCustomComponent", std::move(all));
    }();
    return family;
}

WidgetEmtechCueData decodeEmtechCueData(const nlohmann::ordered_json& object) {
    WidgetEmtechCueData data;
    const auto observe = stored::toInteger(stored::require(object, "observePlaybacks"), "observePlaybacks", 1, 2);
    data.observePlaybacks = static_cast<WidgetEmtechObservePlaybacks>(observe);
    data.playback = stored::toInteger(stored::require(object, "playback"), "playback", INT64_MIN, INT64_MAX);
    return data;
}

void encodeEmtechCueData(const WidgetEmtechCueData& data, nlohmann::ordered_json& object) {
    object["observePlaybacks"] = static_cast<int>(data.observePlaybacks);
    object["playback"] = data.playback;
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
