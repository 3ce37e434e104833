#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/widgets/CueStartElapsedHandler.h"
#include "families/showmotion/model/WidgetShowMotionHandlers.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"

namespace kestrin {

// The live object behind one ShowMotion elapsed widget: counts from the
// start of the controller's running or completed cue on every heartbeat
// tick, or with previous shows how long the cue before it ran; a loaded or
// faulted report moves nothing. Times are on the monotonic clock of the cue
// data. Widget handler queue after construction.
class ShowMotionElapsedWidgetHandler : public CueStartElapsedHandler<CueNoValues>,
                                       public WidgetShowMotionElapsedHandler,
                                       public WidgetDateTimeHandler {
public:
    ShowMotionElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                                   std::weak_ptr<WidgetHandlerHost> composition)
        : CueStartElapsedHandler(settings, resolution, std::move(composition)) {}

    void updateElapsed(const ShowMotionCue& cue) override;
    void setElapsed(std::optional<ShowMotionTime> lastCue, std::optional<double> previousTime) override {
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
