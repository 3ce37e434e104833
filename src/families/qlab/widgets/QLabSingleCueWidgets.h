#pragma once

#include "families/qlab/model/QLabCueTypes.h"
#include "families/qlab/widgets/QLabCountdownText.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <QUuid>

namespace kestrin {

// The pieces of the latest-cue and playhead widgets' custom style (one set
// for both); the raw value is stored.
enum class QLabLatestCustomComponent : std::int64_t {
    listTitle = 1, cueTitle = 2, qTitle = 3, listName = 4, number = 5, name = 6, typeLabel = 7, preWait = 8,
    duration = 9, postWait = 10, notes = 11, customLabel = 12,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& qLabLatestCustomComponents();

// The cue types a single-cue widget may follow, by QLab's own names.
std::vector<FieldChoice> qLabCueTypeChoices();

enum class QLabLatestStyle : int { number = 1, numberName = 2, numberNameTiming = 3, custom = 9999 };
// The playhead widget has no number-only style, so its stored numbers differ.
enum class QLabPlayheadStyle : int { numberName = 1, numberNameTiming = 2, custom = 9999 };

// The list (and for the latest cue, the cue type) a single-cue widget follows.
// "cueType" is QLab's own type text ("Audio"), "cueList" the list's UUID.
struct QLabLatestChoice {
    QLabCueType cueType = QLabCueType::audio;
    QUuid cueList = qLabPlaceholderCueListId();
    bool showTypeIcon = true;
    bool showContinueModeIcon = true;
    static QLabLatestChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    friend bool operator==(const QLabLatestChoice&, const QLabLatestChoice&) = default;
};
struct QLabPlayheadChoice {
    bool previous = false;
    QUuid cueList = qLabPlaceholderCueListId();
    bool showTypeIcon = true;
    bool showContinueModeIcon = true;
    static QLabPlayheadChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    friend bool operator==(const QLabPlayheadChoice&, const QLabPlayheadChoice&) = default;
};

// Whether a single-cue widget draws the cue-type icon before its text and
// the continue-mode icon after it; both are required when read.
void decodeQLabIconSwitches(const nlohmann::ordered_json& object, bool& showTypeIcon, bool& showContinueModeIcon);
void encodeQLabIconSwitches(nlohmann::ordered_json& object, bool showTypeIcon, bool showContinueModeIcon);

// The editor rows of those two switches of a single-cue kind W.
template <class W>
std::vector<WidgetFormField> qLabIconFields() {
    return {widgetFormField<W, bool>("showTypeIcon", fieldforms::toggle("WIDGET_QLAB_CUE_ICON_LABEL"),
                                     "qLabCueIconToggle", &W::showTypeIcon, &W::setShowTypeIcon,
                                     &W::showTypeIconChanged),
            widgetFormField<W, bool>("showContinueModeIcon",
                                     fieldforms::toggle("WIDGET_QLAB_CUE_CONTINUE_MODE_ICON_LABEL"),
                                     "qLabCueContinueModeIconToggle", &W::showContinueModeIcon,
                                     &W::setShowContinueModeIcon, &W::showContinueModeIconChanged)};
}

// The latest started cue of one type in one cue list of the followed
// workspace. Its live handler is QLabLatestWidgetHandler. Main thread.
class QLabLatestWidget
    : public DescribedCueWidget<QLabLatestWidget, WidgetKind::qLabLatest, QLabLatestStyle, QLabLatestChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, QLabLatestCustomComponent>>& styleTable();
    // A number that names no style reads as the timing style.
    static Style styleFromStored(std::int64_t raw) noexcept;
    using DescribedCueWidget::DescribedCueWidget;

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

// The cue at (or, with previous, the one before) a cue list's playhead. Its
// live handler is QLabPlayheadWidgetHandler. Main thread.
class QLabPlayheadWidget
    : public DescribedCueWidget<QLabPlayheadWidget, WidgetKind::qLabPlayhead, QLabPlayheadStyle, QLabPlayheadChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, QLabLatestCustomComponent>>& styleTable();
    static Style styleFromStored(std::int64_t raw) noexcept;
    using DescribedCueWidget::DescribedCueWidget;

    bool previous() const noexcept { return values().previous; }
    void setPrevious(bool previous);
    const QUuid& cueList() const noexcept { return values().cueList; }
    void setCueList(const QUuid& list);
    bool showTypeIcon() const noexcept { return values().showTypeIcon; }
    void setShowTypeIcon(bool show);
    bool showContinueModeIcon() const noexcept { return values().showContinueModeIcon; }
    void setShowContinueModeIcon(bool show);
    void connectionDidChange() override;

Q_SIGNALS:
    void previousChanged();
    void cueListChanged();
    void showTypeIconChanged();
    void showContinueModeIconChanged();
};

} // namespace kestrin
