#include "families/prg/widgets/PRGCueWidget.h"

#include "families/prg/widgets/PRGCueWidgetHandler.h"

#include <algorithm>

namespace kestrin {

const WidgetComponentFamily& prgCueCustomComponents() {
    static const auto family = [] {
        // Numbered as the cue kinds are, but hold to run comes after the custom label.
        const auto numbered = WidgetComponentFamily::numbered("PRGCueCustomComponent", "WIDGET_PRG",
                                                              {"CUE_TITLE", "Q_TITLE", "HTR_TITLE"},
                                                              {"CUE_NUMBER", "CUE_LABEL"});
        auto all = numbered.allCases();
        const auto firstDelimiter = std::find_if(all.begin(), all.end(), [](const WidgetCustomComponent& c) {
            return c.sort == WidgetCustomComponent::Sort::delimiter;
        });
        all.insert(firstDelimiter, WidgetCustomComponent{std::int64_t(PRGCueCustomComponent::holdToRun),
                                                         WidgetCustomComponent::Sort::data,
                                                         "WIDGET_PRG_COMPONENT_FULL_HTR",
                                                         "WIDGET_PRG_COMPONENT_BRIEF_HTR", ""});
        return WidgetComponentFamily(numbered.name(), std::move(all));
    }();
    return family;
}

const WidgetKindDescription& PRGCueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<PRGCueWidget, PRGCueWidgetHandler>({
        .components = &prgCueCustomComponents(),
        .defaultPieces = {1, 104, 4, 104, 5},
        .storedKeys = {"style", "customLabel"},
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
    return d;
}

const WidgetStyleTable<PRGCueStyle, CueTitledPreset<PRGCueStyle>>& PRGCueWidget::styleTable() {
    using C = PRGCueCustomComponent;
    constexpr auto number = std::int64_t(C::cueNumber);
    constexpr auto label = std::int64_t(C::cueLabel);
    const char* cue = sharedCueTitleKey;
    const char* q = sharedQTitleKey;
    const char* cueTitle = "WIDGET_PRG_COMPONENT_FULL_CUE_TITLE";
    const char* qTitle = "WIDGET_PRG_COMPONENT_FULL_Q_TITLE";
    const char* htrTitle = "WIDGET_PRG_COMPONENT_FULL_HTR_TITLE";
    static const WidgetStyleTable<Style, CueTitledPreset<Style>> table({
        {Style::cueNumber, cue, cueTitle, " ", {number}},
        {Style::qNumber, q, qTitle, "", {number}},
        {Style::cueNumberLabel, cue, cueTitle, " ", {number, label}},
        {Style::qNumberLabel, q, qTitle, "", {number, label}},
        {Style::htrStatus, htrTitle, htrTitle, ": ", {std::int64_t(C::holdToRun)}},
        {Style::label, nullptr, nullptr, "", {label}},
    });
    return table;
}

QString PRGCueWidget::compose(const CueTitledPreset<Style>& row, bool tokens) {
    return composeTitledPreset(prgCueCustomComponents(), row, tokens);
}

std::shared_ptr<PRGCueWidget> PRGCueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    // The oldest form numbered its automation-cue pieces its own way.
    using L = LegacyWidgetStyle;
    return legacyAutomationCueWidget<PRGCueWidget>(
        legacy, preset, {{2, 1}, {3, 2}, {5, 4}, {6, 5}, {8, 6}, {9, 3}, {10, 7}},
        {{L::styleB, Style::qNumber}, {L::styleC, Style::cueNumberLabel}, {L::styleD, Style::qNumberLabel},
         {L::styleI, Style::label}, {L::styleL, Style::htrStatus}, {L::custom, Style::custom}});
}

namespace {
const WidgetKindRegistry::Registration registration(PRGCueWidget::entry());
} // namespace

} // namespace kestrin
