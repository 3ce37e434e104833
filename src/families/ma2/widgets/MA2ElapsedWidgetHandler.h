#pragma once

#include "families/ma2/model/WidgetMA2Handlers.h"
#include "families/ma2/widgets/MA2ElapsedWidget.h"
#include "models/layout/composition/DateTimeHeartbeat.h"

#include <optional>

namespace kestrin {

// The live object behind one grandMA2 elapsed widget: remembers when the
// running cue started (a GO or TIMED_GO) and on which executor, and how long
// the one before it ran; shows on every heartbeat tick how long the running
// cue has run (or, with previous, on every cue how long the cue before it
// ran), and hands a new layer over only when the text changed. Times are on
// the monotonic clock of the cue data, so a step of the wall clock never
// bends them. A reconfiguration and a refresh keep what is known; with
// previous it is shown again at the next cue change. Widget handler queue after construction.
class MA2ElapsedWidgetHandler : public CueElapsedValuesHandler<MA2ExecutorChoice>,
                                public WidgetMA2ElapsedFeed,
                                public WidgetDateTimeHandler {
public:
    struct History {
        std::optional<Time> lastCue;
        std::optional<MA2Executor> lastExecutor;
        std::optional<double> previousTime;
        std::optional<MA2Executor> previousExecutor;
    };

    MA2ElapsedWidgetHandler(const MA2HandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    WidgetMA2CueData ma2Data() const override { return values(); }
    void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) override;
    void setElapsedState(const MA2ElapsedState& state) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const History& history() const noexcept { return history_; }
    QString fillTemplate(const std::optional<MA2Executor>& executor, double elapsed) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    void showPrevious();

    History history_;
};

} // namespace kestrin
