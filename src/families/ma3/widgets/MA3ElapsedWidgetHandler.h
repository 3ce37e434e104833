#pragma once

#include "families/ma3/model/WidgetMA3Handlers.h"
#include "families/ma3/widgets/MA3ElapsedWidget.h"
#include "models/layout/composition/DateTimeHeartbeat.h"

#include <optional>

namespace kestrin {

// The live object behind one grandMA3 elapsed widget: remembers when the
// running cue started and on which pool and sequence, and how long the one
// before it ran; shows on every heartbeat tick how long the running cue has
// run (or, with previous, on every cue change how long the cue before it
// ran), and hands a new layer over only when the text changed. Times are
// monotonic, so a step of the wall clock never bends them. Widget handler
// queue after construction.
class MA3ElapsedWidgetHandler : public CueElapsedValuesHandler<MA3SequenceChoice>,
                                public WidgetMA3ElapsedFeed,
                                public WidgetDateTimeHandler {
public:
    MA3ElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    WidgetMA3CueData ma3Data() const override { return values().data(); }
    void update(std::int64_t dataPool, std::int64_t sequence, const MA3ElapsedCue& cue) override;
    void setElapsedState(const MA3ElapsedState& state) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const MA3ElapsedState& history() const noexcept { return history_; }
    QString fillTemplate(std::int64_t dataPool, std::int64_t sequence, double elapsed) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    void showPrevious();

    MA3ElapsedState history_;
};

} // namespace kestrin
