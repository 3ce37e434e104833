/*
 * Supplies the labels of the playback choice and the two piece families of the Hudson widgets,
 * each family built once on first use.
 */
#include "families/hudson/widgets/HudsonWidgetParts.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

QString label(WidgetHudsonObservePlaybacks observe) {
    return localized(observe == WidgetHudsonObservePlaybacks::all ? "WIDGET_HUDSON_PLAYBACKS_LATEST_LABEL"
                                                                  : "WIDGET_HUDSON_PLAYBACKS_SINGLE_LABEL");
}

const WidgetComponentFamily& hudsonCueCustomComponents() {
    // The names keep the order of HudsonCueCustomComponent: titles 1 to 3, then values 4 to 7.
    static const auto family = WidgetComponentFamily::numbered(
        "HudsonCueCustomComponent", "WIDGET_HUDSON", {"PLAYBACK_TITLE", "CUE_TITLE", "Q_TITLE"},
        {"PLAYBACK_NUMBER", "CUE_NUMBER", "LABEL", "STATE"});
    return family;
}

const WidgetComponentFamily& hudsonElapsedCustomComponents() {
    // 52 is the raw value of previousTitle.
    static const auto family = WidgetComponentFamily::elapsed(
        "HudsonElapsedCustomComponent", 52, {{"WIDGET_HUDSON", "PLAYBACK_TITLE", "PLAYBACK_NUMBER"}});
    return family;
}

} // namespace kestrin
