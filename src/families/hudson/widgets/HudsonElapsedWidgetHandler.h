#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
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
class HudsonElapsedWidgetHandler : public WidgetTextHandler,
                                   public WidgetHudsonElapsedHandler,
                                   public WidgetDateTimeHandler {
public:
    using Clock = std::function<HudsonTime()>;

    HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition);
    // Takes the widget's settings again and shows the waiting text. The cue
    // history stays, unless the widget now follows other playbacks: the
    // history of the old ones would be drawn as the new one's.
    void configure(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution);

    std::optional<QString> playback() const override { return playback_; }
    void update(const HudsonCueProvider& cue) override;
    void setElapsedHistory(const HudsonElapsedHistory& history) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const HudsonElapsedHistory& history() const noexcept { return history_; }
    QString fillTemplate(const QString& playback, double elapsed) const;
    // The monotonic "now" of a tick; steady_clock unless set.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    void apply(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution);
    void show(QString text);

    WidgetHandlerTextFormatter formatter_;
    std::optional<QString> playback_;
    bool previous_ = false;
    HudsonElapsedHistory history_;
    Clock clock_;
};

} // namespace kestrin
