#pragma once

#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <optional>

namespace kestrin {

// The pieces and styles every plain elapsed kind shares.
using DiGiCoSnapshotElapsedCustomComponent = PlainElapsedCustomComponent;
const WidgetComponentFamily& digicoSnapshotElapsedCustomComponents();

using DiGiCoSnapshotElapsedStyle = PlainElapsedStyle;

// How long the console's current snapshot has been current, as a running
// clock, or with previous how long the snapshot before it was. Its live
// handler is DiGiCoSnapshotElapsedWidgetHandler. Main thread.
class DiGiCoSnapshotElapsedWidget
    : public DescribedElapsedWidget<DiGiCoSnapshotElapsedWidget, WidgetKind::digicoSnapshotElapsed,
                                    DiGiCoSnapshotElapsedStyle, CueNoValues> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    // Unknown values read as minutes, the kind's default.
    static Style styleFromStored(std::int64_t raw) noexcept {
        if (raw == 1 || raw == 3 || raw == CueStyledTextWidget::customStyleRaw) return Style(raw);
        return Style::elapsedmmssff;
    }
    using DescribedElapsedWidget::DescribedElapsedWidget;
    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->elapsedHandlerSettings(data), {}, description().components};
    }
};

// Keeps the current snapshot's start (as a monotonic instant, so a step of
// the wall clock never bends the time) and the previous snapshot's
// duration from each console delivery; shows the running time on every
// heartbeat tick, or the previous duration when the console changes.
// Widget handler queue after construction.
class DiGiCoSnapshotElapsedWidgetHandler : public CueElapsedValuesHandler<CueNoValues>,
                                           public WidgetDiGiCoHandler,
                                           public WidgetDateTimeHandler {
public:
    DiGiCoSnapshotElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                                       std::weak_ptr<WidgetHandlerHost> composition);

    QUuid digicoConnectionId() const override { return connectionId().value_or(QUuid()); }
    bool isAffected(const DiGiCoStateKeys& keys) const override { return keys.count(DiGiCoStateKey::snapshot()) > 0; }
    void update(const DiGiCoConsole& console) override;
    void tick(std::chrono::system_clock::time_point date) override;

private:
    // The template for the duration; the no-snapshot warning when a time
    // piece of the template has no duration to show.
    QString filled(std::optional<double> seconds) const;
    void showPrevious();

    std::optional<Time> start_;
    std::optional<double> previousDuration_;
};

} // namespace kestrin
