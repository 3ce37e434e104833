#include "families/qlab/widgets/QLabLatestElapsedWidgetHandler.h"

#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"
#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

namespace {

std::optional<QLabCueState::Clock::time_point> startOf(const std::optional<QLabActiveCue>& cue) {
    if (!cue || cue->state.kind != QLabCueState::Case::latest) return std::nullopt;
    return cue->state.received;
}

} // namespace

QLabLatestElapsedWidgetHandler::QLabLatestElapsedWidgetHandler(const Settings& settings, const Resolution& resolution,
                                                               std::weak_ptr<WidgetHandlerHost> composition)
    : CueElapsedValuesHandler(settings, resolution, std::move(composition),
                              ElapsedTemplateFamily::leadingText().tokens()) {
    row_.configure(settings.text, resolution);
}

const QString& QLabLatestElapsedWidgetHandler::noLatestWarning() {
    static const QString text = localized("WIDGET_QLAB_NO_LATEST_WARNING");
    return text;
}

const QString& QLabLatestElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_QLAB_NO_PREVIOUS_WARNING");
    return text;
}

QString QLabLatestElapsedWidgetHandler::fillTemplate(const QString& listName, double elapsed) const {
    // Starts are monotonic; a negative time can only come from a reordered refresh.
    return ElapsedTemplateFamily::leadingText().fill(formatter().compiled(), std::max(elapsed, 0.0),
                                                     formatter().formatterCustomLabel(),
                                                     {listName});
}

bool QLabLatestElapsedWidgetHandler::isWarning() const {
    return qLabSingleCueWarning(connectionCondition(), values().cueList).has_value();
}

// A warning stands alone; a usable connection only lays the pieces out again,
// the icons are picked by the next data update.
void QLabLatestElapsedWidgetHandler::conditionDidChange() {
    if (auto warning = qLabSingleCueWarning(connectionCondition(), values().cueList)) setText(std::move(*warning));
    if (!qLabSingleCueShown(connectionCondition(), values().cueList)) row_.hideIcons();
}

bool QLabLatestElapsedWidgetHandler::pickIcons(const std::optional<QLabActiveCue>& cue) {
    if (!qLabSingleCueShown(connectionCondition(), values().cueList)) return row_.hideIcons();
    return row_.showIcons(cue ? &*cue : nullptr, values().showTypeIcon, values().showContinueModeIcon);
}

void QLabLatestElapsedWidgetHandler::renderIfOnly(bool iconsChanged, const QString& textBefore) {
    if (iconsChanged && text() == textBefore) render();
}

void QLabLatestElapsedWidgetHandler::render(std::function<void()> completion) {
    row_.render(*this, std::move(completion));
}

void QLabLatestElapsedWidgetHandler::update(const QLabLatestCues& latestCues, const QString& listName) {
    if (!connectionCondition().letsDataThrough() || isWarning()) return;
    const auto found = latestCues.find(values().cueType);
    if (found == latestCues.end()) return;
    const auto& cue = found->second;
    const auto start = startOf(cue);
    const QString before = text();
    if (!start) {
        // What was kept stays for the next cue that starts.
        const bool iconsChanged = pickIcons(previous() ? state_.lastCue : cue);
        state_.latestMissing = true;
        if (!isWarning()) show(previous() ? noPreviousWarning() : noLatestWarning());
        renderIfOnly(iconsChanged, before);
        return;
    }
    auto& s = state_;
    const bool hadLatest = s.lastCue && s.lastTime;
    if (hadLatest && *s.lastTime != *start) {
        s.previousList = s.lastList;
        s.previousCue = s.lastCue;
        s.previousTime = secondsBetween(*s.lastTime, *start);
    }
    s.lastList = listName;
    s.lastCue = cue;
    s.lastTime = start;
    s.latestMissing = false;
    // In previous mode the icons go with the cue whose time is shown, also
    // when a refresh delivers the latest cue again.
    const bool iconsChanged = pickIcons(previous() ? s.previousCue : cue);
    // The clock draws the running time; the first latest cue has no previous one to show.
    if (previous() && hadLatest && s.previousCue && s.previousList) {
        const auto previousStart = startOf(s.previousCue);
        const double elapsed = s.previousTime ? *s.previousTime
                               : previousStart ? secondsBetween(*previousStart, now())
                                               : 0.0;
        showOrPlaceholder([&] { return fillTemplate(*s.previousList, elapsed); });
    }
    renderIfOnly(iconsChanged, before);
}

void QLabLatestElapsedWidgetHandler::setLatest(const std::optional<QLabActiveCue>& cue, const QString& listName,
                                               const std::optional<QLabLatestTransition>& transition) {
    auto& s = state_;
    s.lastList = listName;
    s.lastCue = cue;
    s.lastTime = startOf(cue);
    s.latestMissing = false;
    if (transition) {
        s.previousCue = transition->previousCue;
        s.previousList = transition->previousList;
        const auto before = startOf(transition->previousCue);
        s.previousTime = before ? secondsBetween(*before, transition->transitionedAt) : 0.0;
    } else {
        s.previousCue.reset();
        s.previousList.reset();
        s.previousTime.reset();
    }
    // Only kept: the clock draws the running cue, the next latest cue the previous one.
}

void QLabLatestElapsedWidgetHandler::configure(const Settings& settings, const Resolution& resolution) {
    CueElapsedValuesHandler::configure(settings, resolution);
    // The new icon sets; the icons drawn stay until the next data update.
    row_.configure(settings.text, resolution);
}

void QLabLatestElapsedWidgetHandler::tick(std::chrono::system_clock::time_point) {
    if (previous()) return;
    const auto& s = state_;
    if (!s.lastCue || !s.lastList || s.latestMissing || isWarning()) return;
    // A recorded cue that is not running has no start: it has run for nothing yet.
    showOrPlaceholder([&] { return fillTemplate(*s.lastList, s.lastTime ? secondsBetween(*s.lastTime, now()) : 0.0); });
}

} // namespace kestrin
