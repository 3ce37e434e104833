#pragma once

#include "families/ma2/widgets/MA2WidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <memory>
#include <vector>

namespace kestrin {

enum class MA2CueStyle : int {
    cueNumber = 1, qNumber = 2, execPageNumber = 3, execDotPageNumber = 4, execPageCommandNumber = 5,
    execDotPageCommandNumber = 6, custom = 9999,
};

// A preset grandMA2 cue style: its pieces in order, delimiters included.
struct MA2CueStyleRow {
    MA2CueStyle style;
    std::vector<MA2CueCustomComponent> sequence;
};

// The cue a grandMA2 console ran burnt into the picture: the cue number
// behind a cue or Q title, or with the executor, page and MSC command, for
// every executor, the main executor or one executor on one page. Its live
// handler is MA2CueWidgetHandler. Main thread. The cue-list member of its
// base is not used.
class MA2CueWidget
    : public DescribedCueWidget<MA2CueWidget, WidgetKind::ma2Cue, MA2CueStyle, MA2ExecutorChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, MA2CueStyleRow>& styleTable();
    // The template (each piece's contribution) or the subtitle (each piece's
    // full label, delimiters as their characters).
    static QString compose(const MA2CueStyleRow& row, bool tokens);
    // A stored number that names no style reads as executor.page command cue.
    static Style styleFromStored(std::int64_t raw) noexcept;
    // A grandMA2 widget of the oldest overlay form; one without its grandMA2
    // part takes the new widget's executors and an empty custom label.
    static std::shared_ptr<MA2CueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedCueWidget::DescribedCueWidget;

    WidgetMA2ObserveExecutors observeExecutors() const noexcept { return values().observeExecutors; }
    void setObserveExecutors(WidgetMA2ObserveExecutors observe);
    // Any integer is kept; the editor's rows keep theirs in range.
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
