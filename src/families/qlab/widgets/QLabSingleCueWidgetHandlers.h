#pragma once

#include "families/qlab/model/QLabWidgetFeeds.h"
#include "families/qlab/widgets/QLabSingleCueRow.h"
#include "families/qlab/widgets/QLabSingleCueWidgets.h"

#include <optional>

namespace kestrin {

// One cue as a single-cue widget shows it, with its list's name.
struct QLabSingleCuePush {
    std::optional<QLabActiveCue> cue;
    QString listName;
};

// What a QLab single-cue widget shows in place of its cue while the
// connection is not up ("Not connected to QLab") or, up, while the widget
// follows no cue list; none while the cue is shown, or while the shared
// placeholder of an unassigned or disabled connection stands.
std::optional<QString> qLabSingleCueWarning(const WidgetHandlerConnectionCondition& condition, const QUuid& cueList);
// Whether the text is about a cue, so the cue's icons stand beside it.
bool qLabSingleCueShown(const WidgetHandlerConnectionCondition& condition, const QUuid& cueList);

// The template of a latest-cue or playhead widget filled from one cue: the
// server's texts as it sent them, times that QLab did not report left empty.
std::optional<QString> qLabSingleCueValue(int rawValue, const QLabSingleCuePush& push, const QString& customLabel);

// The live renderer of a latest-cue widget: the cue of its type from each
// push of its list's latest cues, between its icons; a reconfiguration shows
// the waiting text until the next push.
class QLabLatestWidgetHandler : public CueRecordTextHandler<QLabLatestChoice, QLabSingleCuePush>,
                                public QLabLatestFeed {
public:
    QLabLatestWidgetHandler(const Settings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);
    QLabLatestSelection qLabData() const override { return {values().cueType, values().cueList}; }
    void update(const QLabLatestCues& latestCues, const QString& listName) override;
    void configure(const Settings& settings, const Resolution& resolution);
    std::optional<QString> componentValue(int rawValue, const QLabSingleCuePush& push) const override;
    // The row: icons, text and fill as layers of their own.
    void render(std::function<void()> completion = {}) override;
    const QLabSingleCueRow& row() const noexcept { return row_; }

protected:
    void conditionDidChange() override;

private:
    void show();
    bool pickIcons();
    // The filled template, or the warning for a list without a cue of the type.
    QString textOf(const QLabSingleCuePush& push) const;

    std::optional<QLabSingleCuePush> last_;
    QLabSingleCueRow row_;
};

class QLabPlayheadWidgetHandler : public CueRecordTextHandler<QLabPlayheadChoice, QLabSingleCuePush>,
                                  public QLabPlayheadFeed {
public:
    QLabPlayheadWidgetHandler(const Settings& settings, const Resolution& resolution,
                              std::weak_ptr<WidgetHandlerHost> composition);
    QLabPlayheadSelection qLabData() const override { return {values().previous, values().cueList}; }
    void update(const std::optional<QLabActiveCue>& playhead, const std::optional<QLabActiveCue>& previous,
                const QString& listName) override;
    void configure(const Settings& settings, const Resolution& resolution);
    std::optional<QString> componentValue(int rawValue, const QLabSingleCuePush& push) const override;
    void render(std::function<void()> completion = {}) override;
    const QLabSingleCueRow& row() const noexcept { return row_; }

protected:
    void conditionDidChange() override;

private:
    std::optional<QLabActiveCue> playhead_;
    std::optional<QLabActiveCue> previous_;
    std::optional<QString> listName_;
    QLabSingleCueRow row_;
    void show();
    bool pickIcons();
    QLabSingleCuePush shownPush() const;
    // The filled template, or the warning while no cue stands there.
    QString textOf(const QLabSingleCuePush& push) const;
};

} // namespace kestrin
