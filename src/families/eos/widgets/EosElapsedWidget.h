#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Eos elapsed widget's custom style; the raw value is
// stored. The previous-cue title is 52, not 3.
enum class EosElapsedCustomComponent : std::int64_t {
    listTitle = 1, elapsedTitle = 2, previousTitle = 52, listNumber = 3, ssff = 4, mmss = 5, mmssff = 6,
    hhmmss = 7, hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& eosElapsedCustomComponents();

enum class EosElapsedStyle : int {
    elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, listElapsedssff = 4, listElapsedmmssff = 5,
    listElapsedhhmmssff = 6, custom = 9999,
};

// How long the active cue of one Eos cue list has been running, or with
// previous how long the cue before it ran. Its live handler is
// EosElapsedWidgetHandler. Main thread. "customLabel", "previous" and
// "cueList" are required.
class EosElapsedWidget : public DescribedElapsedWidget<EosElapsedWidget, WidgetKind::eosElapsed, EosElapsedStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueElapsedPreset<Style>>& styleTable();
    static QString subtitle(Style style, bool previous);
    std::optional<QString> makeFormatterText() const override;
    // The older form's own pieces are not taken over.
    static std::shared_ptr<EosElapsedWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedElapsedWidget::DescribedElapsedWidget;
};

} // namespace kestrin
