#include "families/ma3/widgets/MA3CueWidget.h"

#include "families/ma3/widgets/MA3CueWidgetHandler.h"

#include <algorithm>

namespace kestrin {

using C = MA3CueCustomComponent;

const WidgetKindDescription& MA3CueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MA3CueWidget, MA3CueWidgetHandler>({
        .components = &ma3CueCustomComponents(),
        .defaultPieces = {static_cast<std::int64_t>(C::cueInfo)},
        .storedKeys = {"style", "customLabel", "observeDataPools", "dataPool", "observeSequences", "sequence",
                       "selectedMaster"},
        .formFields =
            [] {
                auto fields = ma3SequenceFields<MA3CueWidget>();
                auto master = fieldforms::choice("WIDGET_MA3_SELECTED_MASTER_LABEL", [] {
                    std::vector<FieldChoice> choices;
                    for (const auto m : allMA3SelectedMasters()) choices.push_back({static_cast<std::int64_t>(m), label(m)});
                    return choices;
                });
                fields.push_back(widgetFormField<MA3CueWidget, MA3SelectedMaster>(
                    "selectedMaster", std::move(master), "ma3SelectedMasterPicker", &MA3CueWidget::selectedMaster,
                    &MA3CueWidget::setSelectedMaster, &MA3CueWidget::selectedMasterChanged));
                return fields;
            }(),
        .defaultStyle = static_cast<int>(MA3CueStyle::cueInfo),
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<MA3CueStyle, CuePresetStyle<MA3CueStyle, C>>& MA3CueWidget::styleTable() {
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::cueInfo, nullptr, false, {C::cueInfo}},
        {Style::sequenceCueInfo, "WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE", true, {C::sequenceNumber, C::cueInfo}},
        {Style::cueNumberLabel, "WIDGET_MA3_COMPONENT_FULL_CUE_TITLE", true, {C::cueNumber, C::cueLabel}},
        {Style::qNumberLabel, "WIDGET_MA3_COMPONENT_FULL_Q_TITLE", false, {C::cueNumber, C::cueLabel}},
    });
    return table;
}

QString MA3CueWidget::subtitle(Style style) {
    const auto* row = styleTable().row(style);
    if (!row) return localized("WIDGET_COMMON_STYLE_CUSTOM");
    std::vector<std::int64_t> pieces;
    for (const auto piece : row->data) pieces.push_back(static_cast<std::int64_t>(piece));
    return CueStyledTextWidget::composePreset(*description().components, row->title, true, pieces, false);
}

MA3CueWidget::Style MA3CueWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::cueInfo);
}

std::optional<QString> MA3CueWidget::makeFormatterText() const {
    if (style() != Style::custom) return DescribedCueWidget::makeFormatterText();
    // The selected master's words are the widget's choice, not the console's.
    QString text = styleParts().formatterText();
    text = replaceToken(std::move(text), static_cast<std::int64_t>(C::selectedMaster), label(selectedMaster()));
    return replaceToken(std::move(text), static_cast<std::int64_t>(C::unit), unitLabel(selectedMaster()));
}

std::vector<MA3CueCustomComponent> MA3CueWidget::advisoryComponents(MA3Version version) const {
    std::vector<C> out;
    if (version == MA3Version::v250_X) return out;
    std::vector<C> pieces;
    if (const auto* row = styleTable().row(style())) {
        pieces = row->data;
    } else {
        for (const auto& wrapper : styleParts().components())
            if (ma3CueCustomComponents().component(wrapper.encodeId)) pieces.push_back(C(wrapper.encodeId));
    }
    for (const auto piece : pieces) {
        if (piece != C::sequenceName && piece != C::cueNumber && piece != C::cueLabel) continue;
        if (std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(piece);
    }
    return out;
}

void MA3CueWidget::setObserveDataPools(WidgetMA3ObserveDataPools observe) {
    changeValue(&MA3CueChoice::observeDataPools, observe, &MA3CueWidget::observeDataPoolsChanged);
}
void MA3CueWidget::setDataPool(std::int64_t dataPool) {
    changeValue(&MA3CueChoice::dataPool, dataPool, &MA3CueWidget::dataPoolChanged);
}
void MA3CueWidget::setObserveSequences(WidgetMA3ObserveSequences observe) {
    changeValue(&MA3CueChoice::observeSequences, observe, &MA3CueWidget::observeSequencesChanged);
}
void MA3CueWidget::setSequence(std::int64_t sequence) {
    changeValue(&MA3CueChoice::sequence, sequence, &MA3CueWidget::sequenceChanged);
}
void MA3CueWidget::setSelectedMaster(MA3SelectedMaster master) {
    changeValue(&MA3CueChoice::selectedMaster, master, &MA3CueWidget::selectedMasterChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(MA3CueWidget::entry());
} // namespace

} // namespace kestrin
