/*
 * Describes the ShowMotion elapsed widget, which takes its pieces and styles from the shared plain
 * elapsed kind, and filters the cue reports that reach its clock. A report that passes hands its
 * arrival time to the base handler.
 */
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& showMotionElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed("ShowMotionElapsedCustomComponent", 51);
    return family;
}

const WidgetKindDescription& ShowMotionElapsedWidget::description() {
    static const auto d = [] {
        auto made = plainElapsedKind<ShowMotionElapsedWidget, ShowMotionElapsedWidgetHandler>(showMotionElapsedCustomComponents());
        // The shared description is made first and this one field set on it, inside a lambda so
        // that the static itself can be const.
        made.legacyColumns = LegacyColumnRule::belowHundred;
        return made;
    }();
    return d;
}

void ShowMotionElapsedWidgetHandler::updateElapsed(const ShowMotionCue& cue) {
    // Only a running or completed cue starts or continues the clock.
    using State = ShowMotionPlayback::State;
    if (cue.state != State::running && cue.state != State::completed) return;
    // Passes the cue's own arrival time, so waiting on the queue does not shift the start.
    cueArrived(cue.received);
}

const QString& ShowMotionElapsedWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_SHOW_MOTION_NO_ACTIVE_WARNING");
    return text;
}

const QString& ShowMotionElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_SHOW_MOTION_NO_PREVIOUS_WARNING");
    return text;
}

namespace {
const WidgetKindRegistry::Registration registration(ShowMotionElapsedWidget::entry());
} // namespace

} // namespace kestrin
