#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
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
class AbsoluteElapsedWidgetHandler : public WidgetTextHandler,
                                     public WidgetAbsoluteElapsedHandler,
                                     public WidgetDateTimeHandler {
public:
    using Clock = std::function<AbsoluteTime()>;

    AbsoluteElapsedWidgetHandler(const AbsoluteElapsedHandlerSettings& settings, const Resolution& resolution,
                                 std::weak_ptr<WidgetHandlerHost> composition);
    // Takes the widget's settings again and shows the waiting text; the times stay.
    void configure(const AbsoluteElapsedHandlerSettings& settings, const Resolution& resolution);

    std::vector<std::int64_t> observedPlaybacks() const override { return playbacks_; }
    void update(const AbsoluteCueProvider& cueProvider) override;
    void update(const AbsoluteCueProvider& cue, const std::optional<AbsoluteCueTransition>& previousTransition) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const std::optional<AbsoluteTime>& lastCue() const noexcept { return lastCue_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }
    QString fillTemplate(double elapsed) const;
    // The monotonic "now" of a tick; steady_clock unless set.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    void apply(const AbsoluteElapsedHandlerSettings& settings, const Resolution& resolution);
    std::optional<AbsoluteTime> latestObservedStart(const AbsoluteCueProvider& cue) const;
    void show(QString text);

    WidgetHandlerTextFormatter formatter_;
    std::vector<std::int64_t> playbacks_;
    bool previous_ = false;
    std::optional<AbsoluteTime> lastCue_;
    std::optional<double> previousTime_;
    Clock clock_;
};

} // namespace kestrin
