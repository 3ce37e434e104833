#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>
#include <vector>

namespace kestrin {

// The pieces of an Eos cue widget's custom style; the raw value is stored.
enum class EosCueCustomComponent : std::int64_t {
    listTitle = 1, cueTitle = 2, qTitle = 3, listNumber = 4, cueNumber = 5, cueLabel = 6, cueProgress = 7,
    cueNote = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their brief wording.
const WidgetComponentFamily& eosCueCustomComponents();

enum class EosCueStyle : int {
    cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, cueNumberProgress = 5,
    qNumberProgress = 6, cueNumberLabelProgress = 7, qNumberLabelProgress = 8, label = 9, progress = 10,
    note = 11, custom = 9999,
};

// The active cue of one Eos cue list burnt into the picture: number, label,
// progress and note in a preset layout or the operator's own pieces. Its
// live handler is EosCueWidgetHandler. Main thread.
class EosCueWidget : public DescribedCueWidget<EosCueWidget, WidgetKind::eosCue, EosCueStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, EosCueCustomComponent>>& styleTable();
    static std::shared_ptr<EosCueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedCueWidget::DescribedCueWidget;
};

} // namespace kestrin
