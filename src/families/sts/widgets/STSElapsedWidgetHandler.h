#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "families/sts/model/WidgetSTSHandlers.h"
#include "families/sts/widgets/STSElapsedWidget.h"

#include <optional>

namespace kestrin {

// What an STS elapsed widget's handler is given of its widget.
using STSElapsedHandlerSettings = STSHandlerSettings;

// The live object behind one STS elapsed widget: remembers when the current
// started cue (or plain-text cue) arrived and on which playback, and how long
// the one before it ran; shows on every heartbeat tick how long the current
// cue has run (or, with previous, on every start how long the cue before it
// ran), and hands a new layer over only when the text changed. Times are on
// the monotonic clock of the cue data, so a step of the wall clock never
// bends them. Widget handler queue after construction. Reconfiguring keeps
// the cue history, unless the widget now follows other playbacks: the
// history of the old ones would be drawn as the new one's.
class STSElapsedWidgetHandler : public CueElapsedValuesHandler<STSPlaybackChoice>,
                                public WidgetSTSElapsedHandler,
                                public WidgetDateTimeHandler {
public:
    STSElapsedWidgetHandler(const STSElapsedHandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    std::optional<QString> playback() const override { return values().followed(); }
    void update(const STSCueProvider& cue) override;
    void setElapsedHistory(const STSElapsedHistory& history) override;
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;

    const STSElapsedHistory& history() const noexcept { return history_; }
    QString fillTemplate(const QString& playback, double elapsed) const;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();

protected:
    void valuesWillChange(const STSPlaybackChoice& from, const STSPlaybackChoice& to) override;

private:
    STSElapsedHistory history_;
};

} // namespace kestrin
