#pragma once

#include "families/qlab/widgets/QLabSingleCueWidgets.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <optional>

namespace kestrin {

// The pieces of the latest-elapsed widget's custom style; the raw value is
// stored (the previous-elapsed title is 52).
enum class QLabLatestElapsedCustomComponent : std::int64_t {
    listTitle = 1, elapsedTitle = 2, previousTitle = 52, listName = 3, ssff = 4, mmss = 5, mmssff = 6, hhmmss = 7,
    hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& qLabLatestElapsedCustomComponents();

enum class QLabLatestElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, listElapsedssff = 4, listElapsedmmssff = 5,
    listElapsedhhmmssff = 6, custom = 9999,
};

// How long the latest started cue of one type in one cue list has run, or
// with previous how long the cue before it was the latest, optionally behind
// the list's name. Its live handler is QLabLatestElapsedWidgetHandler. Main
// thread. The numbered cue-list member of its base is not used.
class QLabLatestElapsedWidget : public DescribedElapsedWidget<QLabLatestElapsedWidget, WidgetKind::qLabLatestElapsed,
                                                              QLabLatestElapsedStyle, QLabLatestChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueElapsedPreset<Style>>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;

    using DescribedElapsedWidget::DescribedElapsedWidget;

    QLabCueType cueType() const noexcept { return values().cueType; }
    void setCueType(QLabCueType type);
    const QUuid& cueList() const noexcept { return values().cueList; }
    void setCueList(const QUuid& list);
    bool showTypeIcon() const noexcept { return values().showTypeIcon; }
    void setShowTypeIcon(bool show);
    bool showContinueModeIcon() const noexcept { return values().showContinueModeIcon; }
    void setShowContinueModeIcon(bool show);
    // A widget moved to another connection follows no list of it yet.
    void connectionDidChange() override;

Q_SIGNALS:
    void cueTypeChanged();
    void cueListChanged();
    void showTypeIconChanged();
    void showContinueModeIconChanged();
};

} // namespace kestrin
