#pragma once

#include "families/qlab/widgets/QLabActiveCueRows.h"
#include "families/qlab/widgets/QLabActiveWidgetHandler.h"
#include "foundation/StoredColor.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

namespace kestrin {

const WidgetComponentFamily& qLabActiveCustomComponents();

enum class QLabActiveStyle : int { numberName = 1, custom = 9999 };

// The active-cues widget's own settings: its text, icon and row colours (it
// has no alignment and no text background) and list options.
struct QLabActiveChoice {
    StoredColor textColor{1, 1, 1, 1};
    StoredColor iconColor{1, 1, 1, 1};
    StoredColor oddRowColor{0, 0, 0, 0.3};
    StoredColor evenRowColor{0, 0, 0, 0.5};
    bool showTypeIcon = false;
    bool showContinueModeIcon = false;
    bool showStateIcon = true;
    bool showTiming = true;
    bool showProgress = true;
    bool showRootCuesOnly = false;
    QLabActiveOrder sortOrder = QLabActiveOrder::recentLast;
    std::int64_t maxCues = 10;

    // Every key required but the root-cues switch (off) and the row count
    // (10); a sort order that names none reads as recent last, a row count
    // outside 1...10 is brought into it.
    static QLabActiveChoice decode(const nlohmann::ordered_json& object);
    // The colours, stored before the style.
    void encodeBeforeStyle(nlohmann::ordered_json& object) const;
    void encode(nlohmann::ordered_json& object) const;
    QLabActiveWidgetData data() const;
    friend bool operator==(const QLabActiveChoice&, const QLabActiveChoice&) = default;
};

// The cues a QLab workspace is running or has paused, one row each with its
// icons, timing and progress. Its live handler is QLabActiveWidgetHandler.
// Main thread.
class QLabActiveWidget
    : public DescribedCueWidget<QLabActiveWidget, WidgetKind::qLabActive, QLabActiveStyle, QLabActiveChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, QLabActiveCustomComponent>>& styleTable();

    using DescribedCueWidget::DescribedCueWidget;

    // With a preset, the older form: the list sized by its legacy text size
    // and row count, placed by its grid place.
    static std::shared_ptr<QLabActiveWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                    std::optional<ResolutionPreset> preset);

#define KESTRIN_QLAB_ACTIVE_VALUE(Type, name, setter)                                                            \
    Type name() const noexcept { return values().name; }                                                         \
    void setter(Type value) { changeValue(&QLabActiveChoice::name, value, &QLabActiveWidget::name##Changed); }
    KESTRIN_QLAB_ACTIVE_VALUE(StoredColor, iconColor, setIconColor)
    KESTRIN_QLAB_ACTIVE_VALUE(StoredColor, oddRowColor, setOddRowColor)
    KESTRIN_QLAB_ACTIVE_VALUE(StoredColor, evenRowColor, setEvenRowColor)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showTypeIcon, setShowTypeIcon)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showContinueModeIcon, setShowContinueModeIcon)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showStateIcon, setShowStateIcon)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showTiming, setShowTiming)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showProgress, setShowProgress)
    KESTRIN_QLAB_ACTIVE_VALUE(bool, showRootCuesOnly, setShowRootCuesOnly)
    KESTRIN_QLAB_ACTIVE_VALUE(QLabActiveOrder, sortOrder, setSortOrder)
#undef KESTRIN_QLAB_ACTIVE_VALUE
    // The rows' text colour; textColor() names the shared text-colour part, which this kind has not.
    StoredColor rowTextColor() const noexcept { return values().textColor; }
    void setRowTextColor(const StoredColor& color) {
        changeValue(&QLabActiveChoice::textColor, color, &QLabActiveWidget::rowTextColorChanged);
    }
    std::int64_t maxCues() const noexcept { return values().maxCues; }
    // Kept in 1...10: the handler's layer slots hold ten rows.
    void setMaxCues(std::int64_t maxCues);

Q_SIGNALS:
    void rowTextColorChanged();
    void iconColorChanged();
    void oddRowColorChanged();
    void evenRowColorChanged();
    void showTypeIconChanged();
    void showContinueModeIconChanged();
    void showStateIconChanged();
    void showTimingChanged();
    void showProgressChanged();
    void showRootCuesOnlyChanged();
    void sortOrderChanged();
    void maxCuesChanged();
};

} // namespace kestrin
