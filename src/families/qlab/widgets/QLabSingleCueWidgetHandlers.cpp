/*
 * Turns pushes of QLab cues into the text and icons of the latest-cue and playhead widgets. A push
 * arrives in update(), which stores it and calls show(); that picks the icons, fills the template
 * through componentValue() and redraws through the row. While a connection or list warning
 * applies, show() leaves the text alone and conditionDidChange() sets the warning instead. A
 * reconfiguration forgets that a push had arrived, so nothing is shown from it again.
 */
#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"

#include "families/qlab/widgets/QLabActiveCueRows.h"
#include "foundation/LocalizedStringResource.h"

#include <cmath>

namespace kestrin {

namespace {

// NaN, infinity and negative seconds count as not reported; 0 is a real time and gets a text.
bool reported(double seconds) { return std::isfinite(seconds) && seconds >= 0; }

QString timeText(double seconds) { return reported(seconds) ? QLabActiveRows::elapsedText(seconds) : QString(); }

// The wait before the cue, counted down as the row of a running cue shows it.
QString preWaitText(double seconds) { return reported(seconds) ? parenthesizedCountdownText(seconds) : QString(); }

} // namespace

// The checks run in this order for a reason: the status is read only once data is let through, and
// a lost connection takes precedence over a missing list, so a disconnected widget without a list
// reports the connection.
std::optional<QString> qLabSingleCueWarning(const WidgetHandlerConnectionCondition& condition, const QUuid& cueList) {
    if (!condition.letsDataThrough()) return std::nullopt;
    if (condition.status()->statusCase() != ConnectionStatus::Case::connected)
        return localized("WIDGET_QLAB_NO_CONNECTION_WARNING");
    if (cueList == qLabPlaceholderCueListId()) return localized("WIDGET_QLAB_NO_LIST_ASSIGNED_WARNING");
    return std::nullopt;
}

std::optional<QString> qLabSingleCueValue(int rawValue, const QLabSingleCuePush& push, const QString& customLabel) {
    using C = QLabLatestCustomComponent;
    const auto& cue = push.cue;
    // Titles, delimiters and unknown numbers end in the default branch and return nullopt, which
    // differs from the empty text of a known piece whose cue has nothing to say.
    switch (static_cast<C>(rawValue)) {
    case C::listName: return push.listName;
    case C::number: return cue ? cue->number : QString();
    case C::name: return cue ? cue->name : QString();
    case C::typeLabel: {
        if (!cue || !cue->type) return QString();
        const auto title = QLabCueTypes::title(*cue->type);
        // The length is passed along, so the title need not end in a null character.
        return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    case C::preWait: return cue ? preWaitText(cue->preWait) : QString();
    case C::duration: return cue ? timeText(cue->duration) : QString();
    case C::postWait: return cue ? timeText(cue->postWait) : QString();
    case C::notes: return cue ? cue->notes : QString();
    case C::customLabel: return customLabel;
    default: return std::nullopt;
    }
}

// Narrower than having no warning: a condition that lets no data through has no warning either,
// yet no cue is shown.
bool qLabSingleCueShown(const WidgetHandlerConnectionCondition& condition, const QUuid& cueList) {
    return condition.letsDataThrough() && !qLabSingleCueWarning(condition, cueList);
}

QLabLatestWidgetHandler::QLabLatestWidgetHandler(const Settings& settings, const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : CueRecordTextHandler(settings, resolution, std::move(composition)) {
    // The icon sets must exist before the first push picks from them; configure() makes them anew
    // for later settings.
    row_.configure(settings.text, resolution);
}

void QLabLatestWidgetHandler::update(const QLabLatestCues& latestCues, const QString& listName) {
    const auto found = latestCues.find(values().cueType);
    // A list without a cue of the type says nothing of it.
    if (found == latestCues.end()) return;
    // Stored before show(), which may return at once because of a warning.
    last_ = QLabSingleCuePush{found->second, listName};
    show();
}

bool QLabLatestWidgetHandler::pickIcons() {
    // show() has already left on a warning, so from there this hides the icons when the condition
    // lets no data through.
    if (!last_ || !qLabSingleCueShown(connectionCondition(), values().cueList)) return row_.hideIcons();
    return row_.showIcons(last_->cue ? &*last_->cue : nullptr, values().showTypeIcon, values().showContinueModeIcon);
}

QString QLabLatestWidgetHandler::textOf(const QLabSingleCuePush& push) const {
    if (!push.cue) return localized("WIDGET_QLAB_NO_LATEST_WARNING");
    return WidgetHandlerTextFormatter::shown(fillTemplate(push));
}

void QLabLatestWidgetHandler::show() {
    if (!last_ || qLabSingleCueWarning(connectionCondition(), values().cueList)) return;
    // The icons are picked before the text is set, so a redraw caused by the new text already has
    // the icons that belong to it.
    const bool iconsChanged = pickIcons();
    const QString before = text();
    showData(textOf(*last_));
    // Icons alone changed: the same text between other icons.
    if (iconsChanged && text() == before) render();
}

// A usable connection leaves the text and its icons for the next push.
void QLabLatestWidgetHandler::conditionDidChange() {
    if (auto warning = qLabSingleCueWarning(connectionCondition(), values().cueList)) setText(std::move(*warning));
    // This covers more than the warning above: a condition that lets no data through sets no text
    // here but also drops the icons.
    if (!qLabSingleCueShown(connectionCondition(), values().cueList)) row_.hideIcons();
}

void QLabLatestWidgetHandler::configure(const Settings& settings, const Resolution& resolution) {
    CueRecordTextHandler::configure(settings, resolution);
    // The new icon sets; the icons drawn stay beside the waiting text until the next push.
    row_.configure(settings.text, resolution);
    // Without a kept push, show() returns at once and the old cue cannot come back under the new
    // settings.
    last_.reset();
}

void QLabLatestWidgetHandler::render(std::function<void()> completion) { row_.render(*this, std::move(completion)); }

// The custom label comes from the formatter's settings; all other values come from the push.
std::optional<QString> QLabLatestWidgetHandler::componentValue(int rawValue, const QLabSingleCuePush& push) const {
    return qLabSingleCueValue(rawValue, push, formatter().formatterCustomLabel());
}

QLabPlayheadWidgetHandler::QLabPlayheadWidgetHandler(const Settings& settings, const Resolution& resolution,
                                                     std::weak_ptr<WidgetHandlerHost> composition)
    : CueRecordTextHandler(settings, resolution, std::move(composition)) {
    row_.configure(settings.text, resolution);
}

void QLabPlayheadWidgetHandler::update(const std::optional<QLabActiveCue>& playhead,
                                       const std::optional<QLabActiveCue>& previous, const QString& listName) {
    // A cue QLab marks as not to be shown leaves the widget as it is.
    const auto& shown = values().previous ? previous : playhead;
    // Only the cue this widget displays is checked: a hidden previous cue does not hold up a
    // widget showing the playhead. The return comes before any member is stored, so cues and list
    // name stay together from one push. An absent cue passes and leads to the no-playhead warning.
    if (shown && !shown->shouldDisplay) return;
    playhead_ = playhead;
    previous_ = previous;
    // Also the mark that a push has arrived. The cues cannot serve as that mark, since an empty
    // playhead is a valid push.
    listName_ = listName;
    show();
}

QString QLabPlayheadWidgetHandler::textOf(const QLabSingleCuePush& push) const {
    if (!push.cue) return localized("WIDGET_QLAB_NO_PLAYHEAD_WARNING");
    return WidgetHandlerTextFormatter::shown(fillTemplate(push));
}

QLabSingleCuePush QLabPlayheadWidgetHandler::shownPush() const {
    // show() calls this only with a list name present, so the empty fallback is not used on that
    // path.
    return QLabSingleCuePush{values().previous ? previous_ : playhead_, listName_.value_or(QString())};
}

bool QLabPlayheadWidgetHandler::pickIcons() {
    if (!listName_ || !qLabSingleCueShown(connectionCondition(), values().cueList)) return row_.hideIcons();
    // The same choice between the two cues as in shownPush(); they must agree, or the icons would
    // belong to another cue than the text.
    const auto& cue = values().previous ? previous_ : playhead_;
    return row_.showIcons(cue ? &*cue : nullptr, values().showTypeIcon, values().showContinueModeIcon);
}

void QLabPlayheadWidgetHandler::conditionDidChange() {
    if (auto warning = qLabSingleCueWarning(connectionCondition(), values().cueList)) setText(std::move(*warning));
    if (!qLabSingleCueShown(connectionCondition(), values().cueList)) row_.hideIcons();
}

void QLabPlayheadWidgetHandler::show() {
    // Without a list name no push has arrived since the last configure(), so the waiting text
    // stays.
    if (!listName_ || qLabSingleCueWarning(connectionCondition(), values().cueList)) return;
    const bool iconsChanged = pickIcons();
    const QString before = text();
    showData(textOf(shownPush()));
    if (iconsChanged && text() == before) render();
}

void QLabPlayheadWidgetHandler::configure(const Settings& settings, const Resolution& resolution) {
    CueRecordTextHandler::configure(settings, resolution);
    // The new icon sets; the icons drawn stay beside the waiting text until the playhead is pushed again.
    row_.configure(settings.text, resolution);
    // The two cues may stay behind: show() and pickIcons() test the list name first, and the next
    // stored push replaces all three together.
    listName_.reset();
}

void QLabPlayheadWidgetHandler::render(std::function<void()> completion) {
    row_.render(*this, std::move(completion));
}

std::optional<QString> QLabPlayheadWidgetHandler::componentValue(int rawValue, const QLabSingleCuePush& push) const {
    return qLabSingleCueValue(rawValue, push, formatter().formatterCustomLabel());
}

} // namespace kestrin
