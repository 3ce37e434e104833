#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"

#include <functional>
#include <optional>

namespace kestrin {

// The live object behind one Hudson elapsed widget: remembers when the
// current running or completed cue started and on which playback, and how
// long the one before it ran; shows on every heartbeat tick how long the
// current cue has run (or, with previous, on every cue how long the cue
// before it ran), and hands a new layer over only when the text changed.
// Times are on the monotonic clock of the cue data, so a step of the wall
// clock never bends them. Widget handler queue after construction.
// Reconfiguring keeps the cue history, unless the widget now follows other
// playbacks: the history of the old ones would be drawn as the new one's.
class HudsonElapsedWidgetHandler : public CueElapsedValuesHandler<HudsonPlaybackChoice>,
                                   public WidgetHudsonElapsedHandler,
                                   public WidgetDateTimeHandler {
public:
    HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition);

    std::optional<QString> playback() const override { return values().followed(); }
    void update(const HudsonCueProvider& cue) override;
    void setElapsedHistory(const HudsonElapsedHistory& history) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const HudsonElapsedHistory& history() const noexcept { return history_; }
    QString fillTemplate(const QString& playback, double elapsed) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

protected:
    void valuesWillChange(const HudsonPlaybackChoice& from, const HudsonPlaybackChoice& to) override;

private:
    HudsonElapsedHistory history_;
};

} // namespace kestrin
