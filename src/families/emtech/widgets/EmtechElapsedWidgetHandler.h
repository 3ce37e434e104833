#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

#include <chrono>
#include <functional>
#include <optional>

namespace kestrin {

// The live object behind one Emtech elapsed widget: remembers when its
// player's cue began and how long the one before it ran, shows on every
// heartbeat tick how long the cue has run (or, with previous, on every cue
// how long the cue before it ran), and hands a new layer over only when the
// text changed. Times are on the monotonic clock of the cue data. Widget
// handler queue after construction.
class EmtechElapsedWidgetHandler : public WidgetTextHandler,
                                   public WidgetEmtechElapsedHandler,
                                   public WidgetDateTimeHandler {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Clock = std::function<Time()>;

    EmtechElapsedWidgetHandler(const EmtechElapsedHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition);
    // Takes the widget's settings again and shows the waiting text; the times
    // stay unless the widget now follows other players.
    void configure(const EmtechElapsedHandlerSettings& settings, const Resolution& resolution);

    WidgetEmtechCueData emtechData() const override { return emtech_; }
    void update(const EmtechCue& cue) override;
    void seed(const EmtechElapsedSeed& seed) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const std::optional<Time>& lastCue() const noexcept { return lastCue_; }
    const std::optional<std::int64_t>& lastPlaybackNumber() const noexcept { return lastPlaybackNumber_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }
    const std::optional<std::int64_t>& previousPlaybackNumber() const noexcept { return previousPlaybackNumber_; }
    QString fillTemplate(double elapsed, std::int64_t player) const;
    // The monotonic "now" of a tick; steady_clock unless set.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    void apply(const EmtechElapsedHandlerSettings& settings, const Resolution& resolution);
    void show(QString text);

    WidgetHandlerTextFormatter formatter_;
    WidgetEmtechCueData emtech_;
    bool previous_ = false;
    std::optional<Time> lastCue_;
    std::optional<std::int64_t> lastPlaybackNumber_;
    std::optional<double> previousTime_;
    std::optional<std::int64_t> previousPlaybackNumber_;
    Clock clock_;
};

} // namespace kestrin
