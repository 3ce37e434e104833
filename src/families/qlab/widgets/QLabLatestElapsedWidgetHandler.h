#pragma once

#include "families/qlab/model/QLabWidgetFeeds.h"
#include "families/qlab/widgets/QLabLatestElapsedWidget.h"
#include "families/qlab/widgets/QLabSingleCueRow.h"
#include "models/layout/composition/DateTimeHeartbeat.h"

#include <optional>

namespace kestrin {

// What a latest-elapsed handler remembers of its list: the latest cue of its
// type, when it started and in which list, and the cue latest before it with
// how long it was the latest. Starts are the monotonic instants QLab's starts
// were received at.
struct QLabLatestElapsedState {
    std::optional<QLabActiveCue> lastCue;
    std::optional<QString> lastList;
    std::optional<QLabCueState::Clock::time_point> lastTime;
    std::optional<QLabActiveCue> previousCue;
    std::optional<QString> previousList;
    std::optional<double> previousTime;
    // The list's last update said no cue of the type is latest; its warning
    // stays until one starts, rather than the clock drawing the kept cue.
    bool latestMissing = false;
};

// The live renderer of a latest-elapsed widget: on every heartbeat tick how
// long the latest cue of its type has run, or with previous, on every change
// of latest cue, how long the one before it was the latest; a new layer is
// handed over only when the text changed. Widget handler queue after
// construction.
class QLabLatestElapsedWidgetHandler : public CueElapsedValuesHandler<QLabLatestChoice>,
                                       public QLabLatestElapsedFeed,
                                       public WidgetDateTimeHandler {
public:
    QLabLatestElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                                   std::weak_ptr<WidgetHandlerHost> composition);

    QLabLatestSelection qLabData() const override { return {values().cueType, values().cueList}; }
    void update(const QLabLatestCues& latestCues, const QString& listName) override;
    void setLatest(const std::optional<QLabActiveCue>& cue, const QString& listName,
                   const std::optional<QLabLatestTransition>& transition) override;
    void configure(const Settings& settings, const Resolution& resolution);
    // The beat's date only paces the redraw; the time is read from the clock.
    void tick(std::chrono::system_clock::time_point date) override;
    // The row: icons of the cue timed, text and fill as layers of their own.
    void render(std::function<void()> completion = {}) override;
    const QLabSingleCueRow& row() const noexcept { return row_; }

    const QLabLatestElapsedState& state() const noexcept { return state_; }
    QString fillTemplate(const QString& listName, double elapsed) const;

    static const QString& noLatestWarning();
    static const QString& noPreviousWarning();

protected:
    void conditionDidChange() override;

private:
    // The connection's or the list's warning stands in place of any time.
    bool isWarning() const;
    // The icons of the given cue, none under a warning; true when they changed.
    bool pickIcons(const std::optional<QLabActiveCue>& cue);
    // Redraws for icons that changed while the text stayed.
    void renderIfOnly(bool iconsChanged, const QString& textBefore);

    QLabLatestElapsedState state_;
    QLabSingleCueRow row_;
};

} // namespace kestrin
