/*
 * Describes the LTC widget kind and registers it at start-up, tying the widget to its handler and
 * its component family.
 */
#include "families/ltc/widgets/LTCWidget.h"

namespace kestrin {

const WidgetComponentFamily& ltcCustomComponents() {
    static const auto family = timecodeComponentFamily("LTCCustomComponent", true);
    return family;
}

const WidgetKindDescription& LTCWidget::description() {
    static const auto d = describedWith<LTCWidgetHandler>(ltcCustomComponents());
    return d;
}

namespace {
// Runs at static initialisation.
const WidgetKindRegistry::Registration registration(LTCWidget::entry());
} // namespace

} // namespace kestrin
