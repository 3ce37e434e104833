#pragma once

#include "families/ma2/widgets/MA2WidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <optional>

namespace kestrin {

enum class MA2ElapsedStyle : int {
    execDotPageElapsedssff = 1, execDotPageElapsedmmssff = 2, execDotPageElapsedhhmmssff = 3,
    execPageElapsedssff = 4, execPageElapsedmmssff = 5, execPageElapsedhhmmssff = 6, custom = 9999,
};

// A preset grandMA2 elapsed style: the executor and page joined by a period
// or a blank, and the time's format piece.
struct MA2ElapsedStyleRow {
    MA2ElapsedStyle style;
    bool dotted;
    MA2ElapsedCustomComponent format;
};

// How long the cue last started on the followed grandMA2 executors has run,
// or with previous how long the cue before it ran, behind its executor and
// page. Its live handler is MA2ElapsedWidgetHandler. Main thread. The
// cue-list member of its base is not used.
class MA2ElapsedWidget : public DescribedElapsedWidget<MA2ElapsedWidget, WidgetKind::ma2Elapsed, MA2ElapsedStyle,
                                                       MA2ExecutorChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, MA2ElapsedStyleRow>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;

    using DescribedElapsedWidget::DescribedElapsedWidget;

    WidgetMA2ObserveExecutors observeExecutors() const noexcept { return values().observeExecutors; }
    void setObserveExecutors(WidgetMA2ObserveExecutors observe);
    std::int64_t executor() const noexcept { return values().executor; }
    void setExecutor(std::int64_t executor);
    std::int64_t page() const noexcept { return values().page; }
    void setPage(std::int64_t page);

Q_SIGNALS:
    void observeExecutorsChanged();
    void executorChanged();
    void pageChanged();
};

} // namespace kestrin
