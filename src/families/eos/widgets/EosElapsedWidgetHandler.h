#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrin {

// The live object behind one Eos elapsed widget: remembers when the active
// cue of its list started, shows on every heartbeat tick how long it has run
// (or, with previous, on every cue update how long the cue before it ran),
// and hands a new layer over only when the text changed. Widget handler
// queue after construction; it keeps no timer of its own.
class EosElapsedWidgetHandler : public WidgetTextHandler,
                                public WidgetEosElapsedHandler,
                                public WidgetDateTimeHandler {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    EosElapsedWidgetHandler(const CueListWidgetHandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    // Takes the widget's settings again and shows the waiting text; the
    // running state of the list stays.
    void configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution);

    std::int64_t cueList() const override { return cueList_; }
    void update(std::optional<EosCue> cue, std::function<void()> completion) override;
    void setRunningState(std::optional<QDateTime> lastCue, std::optional<double> previousTime) override;
    void tick(std::chrono::system_clock::time_point date) override;

    const std::optional<QDateTime>& lastCue() const noexcept { return lastCue_; }
    const std::optional<double>& previousTime() const noexcept { return previousTime_; }
    bool previous() const noexcept { return previous_; }
    const QString& formatterText() const { return formatter_.formatterText(); }

    // The template filled for an elapsed time in seconds.
    QString fillTemplate(double elapsed) const;

    // The "now" of an update that ends the list's running cue; the system clock unless set.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();
    static const QString& noConnectionWarning();

protected:
    QString placeholderText(const WidgetHandlerConnectionCondition& condition) const override;

private:
    void apply(const CueListWidgetHandlerSettings& settings, const Resolution& resolution);
    // Stores and draws the text when it changed.
    void show(QString text);
    // What the previous mode shows in the current condition.
    QString previousText() const;

    WidgetHandlerTextFormatter formatter_;
    std::optional<QDateTime> lastCue_;
    std::optional<double> previousTime_;
    bool previous_ = false;
    std::int64_t cueList_ = 1;
    Clock clock_;
};

} // namespace kestrin
