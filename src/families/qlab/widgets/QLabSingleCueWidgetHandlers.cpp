#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"

#include "families/qlab/widgets/QLabActiveCueRows.h"
#include "foundation/LocalizedStringResource.h"

#include <cmath>

namespace kestrin {

namespace {

// Notes keep their line breaks; other control characters become spaces.
QString notesText(QString text) {
    for (auto& c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

QString timeText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return {};
    return QLabActiveRows::elapsedText(seconds);
}

} // namespace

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
    switch (static_cast<C>(rawValue)) {
    case C::listName: return QLabActiveRows::plainLine(push.listName);
    case C::number: return cue ? QLabActiveRows::plainLine(cue->number) : QString();
    case C::name: return cue ? QLabActiveRows::plainLine(cue->name) : QString();
    case C::typeLabel: {
        if (!cue || !cue->type) return QString();
        const auto title = QLabCueTypes::title(*cue->type);
        return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    case C::preWait: return cue ? timeText(cue->preWait) : QString();
    case C::duration: return cue ? timeText(cue->duration) : QString();
    case C::postWait: return cue ? timeText(cue->postWait) : QString();
    case C::notes: return cue ? notesText(cue->notes) : QString();
    case C::customLabel: return customLabel;
    default: return std::nullopt;
    }
}

void QLabLatestWidgetHandler::update(const QLabLatestCues& latestCues, const QString& listName) {
    const auto found = latestCues.find(values().cueType);
    // A list without a cue of the type says nothing of it.
    if (found == latestCues.end()) return;
    last_ = QLabSingleCuePush{found->second, listName};
    show();
}

void QLabLatestWidgetHandler::show() {
    if (!last_ || qLabSingleCueWarning(connectionCondition(), values().cueList)) return;
    showCue(*last_);
}

void QLabLatestWidgetHandler::conditionDidChange() {
    if (auto warning = qLabSingleCueWarning(connectionCondition(), values().cueList))
        setText(std::move(*warning));
    else if (last_ && connectionCondition().letsDataThrough())
        // What came while the warning stood.
        setText(WidgetHandlerTextFormatter::shown(fillTemplate(*last_)));
}

void QLabLatestWidgetHandler::configure(const Settings& settings, const Resolution& resolution) {
    const bool sameSelection = settings.values == values();
    CueRecordTextHandler::configure(settings, resolution);
    // Another list or type waits for its own push; an edit of the looks shows the last one again.
    if (!sameSelection) last_.reset();
    show();
}

std::optional<QString> QLabLatestWidgetHandler::componentValue(int rawValue, const QLabSingleCuePush& push) const {
    return qLabSingleCueValue(rawValue, push, formatter().formatterCustomLabel());
}

void QLabPlayheadWidgetHandler::update(const std::optional<QLabActiveCue>& playhead,
                                       const std::optional<QLabActiveCue>& previous, const QString& listName) {
    playhead_ = playhead;
    previous_ = previous;
    listName_ = listName;
    show();
}

void QLabPlayheadWidgetHandler::conditionDidChange() {
    if (auto warning = qLabSingleCueWarning(connectionCondition(), values().cueList))
        setText(std::move(*warning));
    else if (listName_ && connectionCondition().letsDataThrough())
        setText(WidgetHandlerTextFormatter::shown(
            fillTemplate(QLabSingleCuePush{values().previous ? previous_ : playhead_, *listName_})));
}

void QLabPlayheadWidgetHandler::show() {
    if (!listName_ || qLabSingleCueWarning(connectionCondition(), values().cueList)) return;
    showCue(QLabSingleCuePush{values().previous ? previous_ : playhead_, *listName_});
}

void QLabPlayheadWidgetHandler::configure(const Settings& settings, const Resolution& resolution) {
    const bool sameList = settings.values.cueList == values().cueList;
    CueRecordTextHandler::configure(settings, resolution);
    if (!sameList) listName_.reset();
    show();
}

std::optional<QString> QLabPlayheadWidgetHandler::componentValue(int rawValue, const QLabSingleCuePush& push) const {
    return qLabSingleCueValue(rawValue, push, formatter().formatterCustomLabel());
}

} // namespace kestrin
