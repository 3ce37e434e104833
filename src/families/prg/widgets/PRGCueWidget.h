#pragma once

#include "models/layout/widgets/CueTitledPresets.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>
#include <memory>

namespace kestrin {

// The pieces of a PRG cue widget's custom style; the raw value is stored.
// The custom label stands before the hold-to-run piece.
enum class PRGCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, holdToRunTitle = 3, cueNumber = 4, cueLabel = 5, customLabel = 6, holdToRun = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& prgCueCustomComponents();

enum class PRGCueStyle : int {
    cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, htrStatus = 5, label = 6, custom = 9999,
};

// The cue that is current on a PRG show controller burnt into the picture:
// its number behind a cue or Q title, its label and its hold-to-run state,
// in a preset layout or the operator's own pieces. Its live handler is
// PRGCueWidgetHandler. Main thread. The cue-list member of its base is not used.
class PRGCueWidget : public DescribedCueWidget<PRGCueWidget, WidgetKind::prgCue, PRGCueStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueTitledPreset<Style>>& styleTable();
    // A preset's template (tokens, behind the shared cue and Q wording) or
    // subtitle (the PRG pieces' full labels).
    static QString compose(const CueTitledPreset<Style>& row, bool tokens);
    // An automation-cue widget of the oldest overlay form bound to a PRG
    // connection: its pieces translated by meaning (those PRG lacks left
    // out); without its automation-cue part, an empty custom label.
    static std::shared_ptr<PRGCueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedCueWidget::DescribedCueWidget;

    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), {}, description().components};
    }
};

} // namespace kestrin
