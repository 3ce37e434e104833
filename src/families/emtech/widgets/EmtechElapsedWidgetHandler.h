#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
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
// Reconfiguring keeps the times, also when the widget now follows other
// players: the connection's refresh replaces them when it has a cue for them.
class EmtechElapsedWidgetHandler : public CueElapsedValuesHandler<EmtechCueValues>,
                                   public WidgetEmtechElapsedHandler,
                                   public WidgetDateTimeHandler {
public:
    EmtechElapsedWidgetHandler(const EmtechElapsedHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition);

    WidgetEmtechCueData emtechData() const override { return values(); }
    void update(const EmtechCue& cue) override;
    void seed(const EmtechElapsedSeed& seed) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const std::optional<Time>& lastCue() const noexcept { return lastCue_; }
    const std::optional<std::int64_t>& lastPlaybackNumber() const noexcept { return lastPlaybackNumber_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }
    const std::optional<std::int64_t>& previousPlaybackNumber() const noexcept { return previousPlaybackNumber_; }
    QString fillTemplate(double elapsed, std::int64_t player) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

private:
    std::optional<Time> lastCue_;
    std::optional<std::int64_t> lastPlaybackNumber_;
    std::optional<double> previousTime_;
    std::optional<std::int64_t> previousPlaybackNumber_;
};

} // namespace kestrin
