#include "families/etcresponse/widgets/ETCResponseTimecodeWidget.h"

namespace kestrin {

const WidgetComponentFamily& etcResponseTimecodeCustomComponents() {
    static const auto family = timecodeComponentFamily("ETCResponseTimecodeCustomComponent", false);
    return family;
}

const WidgetKindDescription& ETCResponseTimecodeWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<ETCResponseTimecodeWidget, ETCResponseTimecodeWidgetHandler>({
        .components = &etcResponseTimecodeCustomComponents(),
        .defaultPieces = defaultPieces(),
        .storedKeys = {"style", "customLabel"},
        .storedCustomLabel = StoredCustomLabel::mayBeAbsent,
    });
    return d;
}

const std::array<TimecodeWidgetStyle, 8>& ETCResponseTimecodeWidget::legacyStyles() {
    using S = TimecodeWidgetStyle;
    static const std::array<S, 8> styles{S::tc_hhmmssFF,    S::mtc_hhmmssFF,    S::smpte_hhmmssFF,
                                         S::tc_hhmmssFFfr,  S::mtc_hhmmssFFfr,  S::smpte_hhmmssFFfr,
                                         S::ltc_hhmmssFF,   S::ltc_hhmmssFFfr};
    return styles;
}

namespace {
const WidgetKindRegistry::Registration registration(ETCResponseTimecodeWidget::entry());
} // namespace

} // namespace kestrin
