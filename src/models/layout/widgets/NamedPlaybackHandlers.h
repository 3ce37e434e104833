#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/CueListTextWidget.h"
#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace kestrin {

// The live renderer of a cue kind of a feed of named playbacks: V is the
// widget's WidgetPlaybackChoice, Feed the family's cue handler interface
// (the playback followed, and the cues of type Cue). Fills the template
// from the cue it is handed and draws only a changed text; the placeholder
// while the connection is unassigned or disabled. Widget handler queue
// after construction.
template <class V, class Cue, class Feed>
class NamedPlaybackCueHandler : public CueRecordTextHandler<V, Cue>, public Feed {
public:
    using CueRecordTextHandler<V, Cue>::CueRecordTextHandler;

    std::optional<QString> playback() const override { return this->values().followed(); }
    void update(const Cue& cue) override { this->showCue(cue); }
};

// The live renderer H of an elapsed kind of a feed of named playbacks: V is
// the widget's WidgetPlaybackChoice, Feed the family's elapsed handler
// interface (its cues of type Cue, which H's update sifts, and the history
// a refresh hands over). Remembers when the current timed cue arrived and
// on which playback, and how long the one before it ran; shows on every
// heartbeat tick how long the current cue has run (or, with previous, on
// every timed cue how long the one before it ran) with its playback, and
// draws only a changed text; H::noActiveWarning() before any cue,
// H::noPreviousWarning() in previous mode before a second one. Times are on
// the monotonic clock of the cue data, so a step of the wall clock never
// bends them. Reconfiguring keeps the history; the connection's refresh
// replaces it. Widget handler queue after construction.
template <class H, class V, class Cue, class Feed>
class NamedPlaybackElapsedHandler : public CueElapsedValuesHandler<V>, public Feed, public WidgetDateTimeHandler {
    using Base = CueElapsedValuesHandler<V>;
    // A feed whose cues may name no playback (plain text) shows their times
    // with the playback blank; where every cue names one, a history without
    // it counts as no cue.
    static constexpr bool unnamedCues = !std::is_same_v<decltype(Cue::playback), QString>;

public:
    using typename Base::Time;

    std::optional<QString> playback() const override { return this->values().followed(); }
    void setElapsedHistory(const PlaybackElapsedHistory& history) override { history_ = history; }
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point) override {
        if (this->previous()) return;
        this->showOrPlaceholder([&] {
            return history_.lastCue && (unnamedCues || history_.lastPlayback)
                       ? fillTemplate(history_.lastPlayback.value_or(QString()),
                                      playbackSecondsBetween(*history_.lastCue, this->now()))
                       : H::noActiveWarning();
        });
    }

    const PlaybackElapsedHistory& history() const noexcept { return history_; }
    // The template filled with a duration in seconds, the custom label and the playback.
    QString fillTemplate(const QString& playback, double elapsed) const {
        // Times are monotonic; a negative one can only come from a reordered refresh.
        return family_.fill(this->formatter().compiled(), std::max(elapsed, 0.0),
                            this->formatter().formatterCustomLabel(), {boundedConsoleText(playback)});
    }

protected:
    // family: the template's tokens, the playback its one extra text.
    NamedPlaybackElapsedHandler(const typename Base::Settings& settings, const Resolution& resolution,
                                std::weak_ptr<WidgetHandlerHost> composition, const ElapsedTemplateFamily& family)
        : Base(settings, resolution, std::move(composition), family.tokens()), family_(family) {}

    // A cue the family times, on its playback (none: a cue that names none):
    // a new arrival time measures the one before; a repeat changes nothing.
    void cueTimed(const std::optional<QString>& playback, Time received) {
        if (history_.lastCue && *history_.lastCue != received) {
            history_.previousTime = playbackSecondsBetween(*history_.lastCue, received);
            history_.previousPlayback = history_.lastPlayback;
        }
        if (this->previous()) {
            this->showOrPlaceholder([&] {
                return history_.previousTime && (unnamedCues || history_.previousPlayback)
                           ? fillTemplate(history_.previousPlayback.value_or(QString()), *history_.previousTime)
                           : H::noPreviousWarning();
            });
        }
        history_.lastPlayback = playback;
        history_.lastCue = received;
    }

private:
    const ElapsedTemplateFamily& family_;
    PlaybackElapsedHistory history_;
};

} // namespace kestrin
