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

WidgetHudsonObservePlaybacks decodeObservePlaybacks(const nlohmann::ordered_json& object) {
    const auto raw = stored::toInteger(stored::require(object, "observePlaybacks"), "observePlaybacks", INT64_MIN,
                                       INT64_MAX);
    if (raw == 1) return WidgetHudsonObservePlaybacks::all;
    if (raw == 2) return WidgetHudsonObservePlaybacks::single;
    throw StoredValueError("The value of \"observePlaybacks\" is neither 1 nor 2.");
}

QString decodePlaybackName(const nlohmann::ordered_json& object) {
    return QString::fromStdString(stored::toString(stored::require(object, "playback"), "playback"));
}

const WidgetComponentFamily& hudsonCueCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE", "WIDGET_HUDSON_COMPONENT_BRIEF_PLAYBACK_TITLE",
             "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE"},
            {2, S::title, "WIDGET_HUDSON_COMPONENT_FULL_CUE_TITLE", "WIDGET_HUDSON_COMPONENT_BRIEF_CUE_TITLE",
             "WIDGET_HUDSON_COMPONENT_FULL_CUE_TITLE"},
            {3, S::title, "WIDGET_HUDSON_COMPONENT_FULL_Q_TITLE", "WIDGET_HUDSON_COMPONENT_BRIEF_Q_TITLE",
             "WIDGET_HUDSON_COMPONENT_FULL_Q_TITLE"},
            {4, S::data, "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_NUMBER", "WIDGET_HUDSON_COMPONENT_BRIEF_PLAYBACK_NUMBER",
             ""},
            {5, S::data, "WIDGET_HUDSON_COMPONENT_FULL_CUE_NUMBER", "WIDGET_HUDSON_COMPONENT_BRIEF_CUE_NUMBER", ""},
            {6, S::data, "WIDGET_HUDSON_COMPONENT_FULL_LABEL", "WIDGET_HUDSON_COMPONENT_BRIEF_LABEL", ""},
            {7, S::data, "WIDGET_HUDSON_COMPONENT_FULL_STATE", "WIDGET_HUDSON_COMPONENT_BRIEF_STATE", ""},
            {8, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL", "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL",
             ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("HudsonCueCustomComponent", std::move(all));
    }();
    return family;
}

const WidgetComponentFamily& hudsonElapsedCustomComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all{
            {1, S::title, "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE", "WIDGET_HUDSON_COMPONENT_BRIEF_PLAYBACK_TITLE",
             "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE"},
            {2, S::title, "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_BRIEF_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE"},
            {52, S::title, "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE",
             "WIDGET_COMMON_COMPONENT_BRIEF_PREVIOUS_ELAPSED_TITLE", "WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE"},
            {3, S::data, "WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_NUMBER", "WIDGET_HUDSON_COMPONENT_BRIEF_PLAYBACK_NUMBER",
             ""},
            {4, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_SSFF",
             ""},
            {5, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSS", "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSS",
             ""},
            {6, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_MMSSFF", ""},
            {7, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSS",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSS", ""},
            {8, S::data, "WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF",
             "WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_HHMMSSFF", ""},
            {9, S::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL", "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL",
             ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("HudsonElapsedCustomComponent", std::move(all));
    }();
    return family;
}

} // namespace kestrin
