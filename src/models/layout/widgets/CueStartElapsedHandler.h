#pragma once

#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <QString>

#include <algorithm>
#include <optional>

namespace kestrin {

// The live renderer of an elapsed kind whose feed hands over one current cue
// with the monotonic time it first arrived: remembers when the current cue
// arrived and how long the one before it stood, shows on every tick how
// long the current one has run (or, with previous, on every cue how long the
// one before it ran) in the shared time pieces, and draws only a changed
// text. The memory survives a reconfiguration. Widget handler queue after
// construction.
template <class V>
class CueStartElapsedHandler : public CueElapsedValuesHandler<V> {
    using Base = CueElapsedValuesHandler<V>;

public:
    using typename Base::Time;

    const std::optional<Time>& lastCue() const noexcept { return lastCue_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }

    // The connection's own memory, written when it refreshes its widgets;
    // draws nothing, the next cue or tick does.
    void setElapsedMemory(std::optional<Time> lastCue, std::optional<double> previousTime) {
        lastCue_ = lastCue;
        previousTime_ = previousTime;
    }
    // The template filled with a duration in seconds and the custom label.
    QString fillTemplate(double elapsed) const {
        // Times are monotonic; a negative one can only come from a reordered refresh.
        return ElapsedTemplateFamily::plain().fill(this->formatter().compiled(), std::max(elapsed, 0.0),
                                                      this->formatter().formatterCustomLabel());
    }

protected:
    CueStartElapsedHandler(const typename Base::Settings& settings, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> composition)
        : Base(settings, resolution, std::move(composition), ElapsedTemplateFamily::plain().tokens()) {}

    // What the widget shows with no cue yet, and in previous mode with no change of cue yet.
    virtual const QString& noActiveText() const = 0;
    virtual const QString& noPreviousText() const = 0;

    // A cue that arrived at received: a new arrival time measures the one
    // before; a repeat changes nothing.
    void cueArrived(Time received) {
        if (lastCue_ && *lastCue_ != received) previousTime_ = Base::secondsBetween(*lastCue_, received);
        if (this->previous()) this->showOrPlaceholder([&] { return previousText(); });
        lastCue_ = received;
    }
    // The running time; nothing in previous mode.
    void tickElapsed() {
        if (this->previous()) return;
        this->showOrPlaceholder(
            [&] { return lastCue_ ? fillTemplate(Base::secondsBetween(*lastCue_, this->now())) : noActiveText(); });
    }

private:
    QString previousText() const { return previousTime_ ? fillTemplate(*previousTime_) : noPreviousText(); }

    std::optional<Time> lastCue_;
    std::optional<double> previousTime_;
};

// The description of an elapsed kind W with the plain elapsed pieces (the
// elapsed title 1, the previous-elapsed title 51, the time formats, the
// custom label) and nothing stored after previous, drawn by H.
template <class W, class H>
WidgetKindDescription plainElapsedKind(const WidgetComponentFamily& components) {
    return WidgetKindDescription::handledBy<W, H>({
        .components = &components,
        .defaultPieces = {1, 103, 104, 2},
        .storedKeys = {"style", "customLabel", "previous"},
        .formFields = {widgetfields::elapsedPrevious()},
        .elapsedTitlePiece = 1,
        .previousTitlePiece = 51,
    });
}

} // namespace kestrin
