#include "families/digico/widgets/DiGiCoSnapshotElapsedWidget.h"

#include "families/digico/widgets/DiGiCoWidgetParts.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/templates/WidgetTextTemplate.h"

#include <algorithm>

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
            .convertedKeepsConnection = false,
            .hasLegacyGrid = false,
        });
    return d;
}

DiGiCoSnapshotElapsedWidgetHandler::DiGiCoSnapshotElapsedWidgetHandler(const Settings& settings,
                                                                       const Resolution& resolution,
                                                                       std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::plain().tokens()) {}

QString DiGiCoSnapshotElapsedWidgetHandler::filled(std::optional<double> seconds) const {
    static const QString warning = localized("WIDGET_DIGICO_NO_SNAPSHOT_WARNING");
    const auto& family = ElapsedTemplateFamily::plain();
    return fillOrFallback(
        formatter().compiled(),
        [&](int number) -> std::optional<QString> {
            if (number == family.customLabel) return formatter().formatterCustomLabel();
            if (!seconds) return std::nullopt;
            for (const auto& [n, format] : family.formats)
                if (n == number) return elapsedText(*seconds, format);
            return std::nullopt;
        },
        warning);
}

void DiGiCoSnapshotElapsedWidgetHandler::update(const DiGiCoConsole& console) {
    start_.reset();
    previousDuration_.reset();
    const auto wallNow = std::chrono::system_clock::now();
    if (console.snapshot && console.snapshot->changedAt) {
        // Taken onto the monotonic clock once, here.
        start_ = now() - std::chrono::duration_cast<Time::duration>(wallNow - *console.snapshot->changedAt);
        // Negative too, when the wall clock was set back between the two.
        if (console.previousSnapshot && console.previousSnapshot->changedAt)
            previousDuration_ = std::chrono::duration<double>(*console.snapshot->changedAt -
                                                              *console.previousSnapshot->changedAt)
                                    .count();
    }
    if (previous()) showPrevious();
}

void DiGiCoSnapshotElapsedWidgetHandler::showPrevious() {
    showOrPlaceholder([&] { return filled(previousDuration_); });
}

void DiGiCoSnapshotElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    // A start still ahead on the monotonic clock (the wall clock was set
    // back before the delivery) counts as nothing elapsed yet.
    showOrPlaceholder([&] {
        return filled(start_ ? std::optional(std::max(secondsBetween(*start_, now()), 0.0)) : std::nullopt);
    });
}

namespace {
const WidgetKindRegistry::Registration registration(DiGiCoSnapshotElapsedWidget::entry());
} // namespace

} // namespace kestrin
