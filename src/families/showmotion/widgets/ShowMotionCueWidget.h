#pragma once

#include "models/layout/widgets/CueTitledPresets.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <cstdint>
#include <memory>

namespace kestrin {

// The pieces of a ShowMotion cue widget's custom style; the raw value is stored.
enum class ShowMotionCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, cueNumber = 3, cueLabel = 4, cueState = 5, customLabel = 6,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& showMotionCueCustomComponents();

enum class ShowMotionCueStyle : int {
    cueNumber = 1, qNumber = 2, cueNumberLabel = 3, qNumberLabel = 4, cueNumberStateLabel = 5, qNumberStateLabel = 6,
    label = 7, state = 8, custom = 9999,
};

// The latest cue of a ShowMotion automation controller among the states its
// connection observes, burnt into the picture: its number behind a cue or Q
// title, its playback state and its label, in a preset layout or the
// operator's own pieces. Its live handler is ShowMotionCueWidgetHandler.
// Main thread. The cue-list member of its base is not used.
class ShowMotionCueWidget : public DescribedCueWidget<ShowMotionCueWidget, WidgetKind::showMotionCue, ShowMotionCueStyle> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CueTitledPreset<Style>>& styleTable();
    // A preset's template (tokens, behind the shared cue and Q wording) or
    // subtitle (the ShowMotion pieces' full labels).
    static QString compose(const CueTitledPreset<Style>& row, bool tokens);
    // An automation-cue widget of the oldest overlay form bound to a
    // ShowMotion connection: its pieces translated by meaning (those
    // ShowMotion lacks left out); without its automation-cue part, an empty
    // custom label.
    static std::shared_ptr<ShowMotionCueWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedCueWidget::DescribedCueWidget;

    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), {}, description().components};
    }
};

} // namespace kestrin
