#include "families/ltc/widgets/LTCWidget.h"

namespace kestrin {

const WidgetComponentFamily& ltcCustomComponents() {
    static const auto family = timecodeComponentFamily("LTCCustomComponent", true);
    return family;
}

const WidgetKindDescription& LTCWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<LTCWidget, LTCWidgetHandler>({
        .components = &ltcCustomComponents(),
        .defaultPieces = defaultPieces(),
        .storedKeys = {"style", "customLabel"},
        .storedCustomLabel = StoredCustomLabel::mayBeAbsent,
    });
    return d;
}

const std::array<TimecodeWidgetStyle, 8>& LTCWidget::legacyStyles() {
    using S = TimecodeWidgetStyle;
    static const std::array<S, 8> styles{S::tc_hhmmssFF, S::mtc_hhmmssFF, S::smpte_hhmmssFF, S::tc_hhmmssFF,
                                         S::mtc_hhmmssFF, S::smpte_hhmmssFF, S::ltc_hhmmssFF, S::ltc_hhmmssFF};
    return styles;
}

namespace {
const WidgetKindRegistry::Registration registration(LTCWidget::entry());
} // namespace

} // namespace kestrin
