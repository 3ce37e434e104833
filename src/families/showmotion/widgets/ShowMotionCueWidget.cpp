/*
 * Describes the ShowMotion cue widget to the shared widget code: its custom pieces, its preset
 * styles, the reading of its oldest stored form and the value each piece takes from a live cue.
 * The description ties the widget to its handler and its piece family, and compose renders a row
 * of the style table with that same family. The tables are function-local statics built at first
 * use, so code that runs during static initialisation can reach them.
 */
#include "families/showmotion/widgets/ShowMotionCueWidget.h"

#include "families/showmotion/model/ShowMotionMessages.h"
#include "families/showmotion/widgets/ShowMotionCueWidgetHandler.h"

namespace kestrin {

const WidgetComponentFamily& showMotionCueCustomComponents() {
    // The names follow the order of the enum's raw values: the two titles are 1 and 2, then
    // number, label and state are 3, 4 and 5. Raw values are stored, so the order has to stay.
    static const auto family =
        WidgetComponentFamily::numbered("ShowMotionCueCustomComponent", "WIDGET_SHOW_MOTION", {"CUE_TITLE", "Q_TITLE"},
                                        {"CUE_NUMBER", "CUE_LABEL", "CUE_STATE"});
    return family;
}

const WidgetKindDescription& ShowMotionCueWidget::description() {
    // The default pieces are raw component values: 1, 104, 3, 104, 4 reads as cue title, space,
    // cue number, space, cue label.
    static const auto d = WidgetKindDescription::handledBy<ShowMotionCueWidget, ShowMotionCueWidgetHandler>({
        .components = &showMotionCueCustomComponents(),
        .defaultPieces = {1, 104, 3, 104, 4},
        .storedKeys = {"style", "customLabel"},
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
    return d;
}

const WidgetStyleTable<ShowMotionCueStyle, CueTitledPreset<ShowMotionCueStyle>>& ShowMotionCueWidget::styleTable() {
    using C = ShowMotionCueCustomComponent;
    constexpr auto number = std::int64_t(C::cueNumber);
    constexpr auto label = std::int64_t(C::cueLabel);
    constexpr auto state = std::int64_t(C::cueState);
    // The label and state rows have no title, hence their null keys. The custom style has no row,
    // since its layout comes from the operator's pieces.
    const char* cue = sharedCueTitleKey;
    const char* q = sharedQTitleKey;
    const char* cueTitle = "WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_TITLE";
    const char* qTitle = "WIDGET_SHOW_MOTION_COMPONENT_FULL_Q_TITLE";
    // The state stands before the label.
    static const WidgetStyleTable<Style, CueTitledPreset<Style>> table({
        {Style::cueNumber, cue, cueTitle, " ", {number}},
        {Style::qNumber, q, qTitle, "", {number}},
        {Style::cueNumberLabel, cue, cueTitle, " ", {number, label}},
        {Style::qNumberLabel, q, qTitle, "", {number, label}},
        {Style::cueNumberStateLabel, cue, cueTitle, " ", {number, state, label}},
        {Style::qNumberStateLabel, q, qTitle, "", {number, state, label}},
        {Style::label, nullptr, nullptr, "", {label}},
        {Style::state, nullptr, nullptr, "", {state}},
    });
    return table;
}

QString ShowMotionCueWidget::compose(const CueTitledPreset<Style>& row, bool tokens) {
    return composeTitledPreset(showMotionCueCustomComponents(), row, tokens);
}

std::shared_ptr<ShowMotionCueWidget> ShowMotionCueWidget::fromLegacy(const LegacyWidget& legacy,
                                                                     ResolutionPreset preset) {
    // The oldest form numbered its automation-cue pieces its own way.
    using L = LegacyWidgetStyle;
    // The first table leads from an old piece number to today's raw value, so old 5 becomes 3, the
    // cue number. The second does the same for styles; cueNumber is the one style it does not
    // yield.
    return legacyAutomationCueWidget<ShowMotionCueWidget>(
        legacy, preset, {{2, 1}, {3, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}},
        {{L::styleB, Style::qNumber}, {L::styleC, Style::cueNumberLabel}, {L::styleD, Style::qNumberLabel},
         {L::styleE, Style::cueNumberStateLabel}, {L::styleF, Style::qNumberStateLabel}, {L::styleI, Style::label},
         {L::styleJ, Style::state}, {L::custom, Style::custom}});
}

std::optional<QString> ShowMotionCueWidgetHandler::componentValue(int rawValue, const ShowMotionCue& cue) const {
    using C = ShowMotionCueCustomComponent;
    // Titles and delimiters also end in the default case, as they take nothing from the cue.
    switch (static_cast<C>(rawValue)) {
    case C::cueNumber: return boundedConsoleText(cue.number);
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueState: return label(cue.state);
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

namespace {
const WidgetKindRegistry::Registration registration(ShowMotionCueWidget::entry());
} // namespace

} // namespace kestrin
