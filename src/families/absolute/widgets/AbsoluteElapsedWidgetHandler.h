#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

#include <functional>
#include <optional>

namespace kestrin {

// The live object behind one Absolute elapsed widget: remembers the latest
// start among its observed playbacks, shows on every heartbeat tick how long
// it has run (or, with previous, on every cue update how long the cue before
// it ran), and hands a new layer over only when the text changed. Times are
// on the monotonic clock of the cue data, so a step of the wall clock never
// bends them. Widget handler queue after construction.
// Reconfiguring keeps the times.
class AbsoluteElapsedWidgetHandler : public CueElapsedValuesHandler<AbsolutePlaybacks>,
                                     public WidgetAbsoluteElapsedHandler,
                                     public WidgetDateTimeHandler {
public:
    AbsoluteElapsedWidgetHandler(const AbsoluteElapsedHandlerSettings& settings, const Resolution& resolution,
                                 std::weak_ptr<WidgetHandlerHost> composition);

    std::vector<std::int64_t> observedPlaybacks() const override { return values().numbers; }
    void update(const AbsoluteCueProvider& cueProvider) override;
    void update(const AbsoluteCueProvider& cue, const std::optional<AbsoluteCueTransition>& previousTransition) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const std::optional<AbsoluteTime>& lastCue() const noexcept { return lastCue_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }
    QString fillTemplate(double elapsed) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    std::optional<AbsoluteTime> latestObservedStart(const AbsoluteCueProvider& cue) const;

    std::optional<AbsoluteTime> lastCue_;
    std::optional<double> previousTime_;
};

} // namespace kestrin
