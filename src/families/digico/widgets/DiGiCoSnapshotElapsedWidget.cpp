#include "families/digico/widgets/DiGiCoSnapshotElapsedWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/templates/WidgetTextTemplate.h"

#include <cmath>

namespace kestrin {

const WidgetComponentFamily& digicoSnapshotElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed("DiGiCoSnapshotElapsedCustomComponent", 51);
    return family;
}

const WidgetKindDescription& DiGiCoSnapshotElapsedWidget::description() {
    using C = DiGiCoSnapshotElapsedCustomComponent;
    static const auto d =
        WidgetKindDescription::handledBy<DiGiCoSnapshotElapsedWidget, DiGiCoSnapshotElapsedWidgetHandler>({
            .components = &digicoSnapshotElapsedCustomComponents(),
            .defaultPieces = {1, 103, 104, 2},
            .storedKeys = {"style", "customLabel", "previous"},
            .formFields = {widgetfields::elapsedPrevious()},
            .defaultStyle = static_cast<int>(DiGiCoSnapshotElapsedStyle::elapsedmmssff),
            .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
            .previousTitlePiece = std::int64_t(C::previousTitle),
        });
    return d;
}

DiGiCoSnapshotElapsedWidgetHandler::DiGiCoSnapshotElapsedWidgetHandler(const Settings& settings,
                                                                       const Resolution& resolution,
                                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::plain().tokens()) {}

QString DiGiCoSnapshotElapsedWidgetHandler::filled(double seconds) const {
    return ElapsedTemplateFamily::plain().fill(formatter().compiled(), std::max(seconds, 0.0),
                                                  formatter().formatterCustomLabel());
}

void DiGiCoSnapshotElapsedWidgetHandler::update(const DiGiCoConsole& console) {
    start_.reset();
    previousDuration_.reset();
    const auto wallNow = std::chrono::system_clock::now();
    if (console.snapshot && console.snapshot->changedAt) {
        // Taken onto the monotonic clock once, here.
        start_ = now() - std::chrono::duration_cast<Time::duration>(wallNow - *console.snapshot->changedAt);
        if (console.previousSnapshot && console.previousSnapshot->changedAt) {
            const double d = std::chrono::duration<double>(*console.snapshot->changedAt -
                                                           *console.previousSnapshot->changedAt)
                                 .count();
            if (std::isfinite(d) && d >= 0) previousDuration_ = d;
        }
    }
    if (previous()) showPrevious();
}

void DiGiCoSnapshotElapsedWidgetHandler::showPrevious() {
    showOrPlaceholder([&] {
        return previousDuration_ ? filled(*previousDuration_) : localized("WIDGET_DIGICO_NO_SNAPSHOT_WARNING");
    });
}

void DiGiCoSnapshotElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    showOrPlaceholder([&] {
        return start_ ? filled(secondsBetween(*start_, now())) : localized("WIDGET_DIGICO_NO_SNAPSHOT_WARNING");
    });
}

namespace {
const WidgetKindRegistry::Registration registration(DiGiCoSnapshotElapsedWidget::entry());
} // namespace

} // namespace kestrin
