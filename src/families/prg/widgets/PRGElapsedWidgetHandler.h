#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/widgets/CueStartElapsedHandler.h"
#include "families/prg/model/WidgetPRGHandlers.h"
#include "families/prg/widgets/PRGElapsedWidget.h"

namespace kestrin {

// The live object behind one PRG elapsed widget: counts from the arrival of
// the console's current cue on every heartbeat tick, or with previous shows
// how long the cue before it stood, on the monotonic clock of the cue data.
// Widget handler queue after construction.
class PRGElapsedWidgetHandler : public CueStartElapsedHandler<CueNoValues>,
                                public WidgetPRGElapsedHandler,
                                public WidgetDateTimeHandler {
public:
    PRGElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition)
        : CueStartElapsedHandler(settings, resolution, std::move(composition)) {}

    void update(const PRGCueProvider& cue) override { cueArrived(cue.received); }
    void setElapsed(std::optional<PRGTime> lastCue, std::optional<double> previousTime) override {
        setElapsedMemory(lastCue, previousTime);
    }
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point) override { tickElapsed(); }

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

protected:
    const QString& noActiveText() const override { return noActiveWarning(); }
    const QString& noPreviousText() const override { return noPreviousWarning(); }
};

} // namespace kestrin
