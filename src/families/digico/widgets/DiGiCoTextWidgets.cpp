#include "families/digico/widgets/DiGiCoTextWidgets.h"

#include "families/digico/widgets/DiGiCoTextWidgetHandlers.h"
#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

QString replaced(QString text, std::int64_t raw, const QString& with) { return text.replace(formatterToken(raw), with); }

std::vector<WidgetFormField> channelFields() {
    using W = DiGiCoChannelWidget;
    using B = WidgetDiGiCoBusType;
    auto buses = fieldforms::choice("WIDGET_DIGICO_BUS_TYPE_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto b : allWidgetDiGiCoBusTypes()) choices.push_back({static_cast<std::int64_t>(b), label(b)});
        return choices;
    });
    return {
        widgetFormField<W, B>("busType", std::move(buses), "digicoBusTypePicker", &W::busType, &W::setBusType,
                              &W::busTypeChanged),
        widgetFormField<W, std::int64_t>("channelNumber",
                                         fieldforms::number("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL",
                                                            "WIDGET_DIGICO_CHANNEL_NUMBER_LABEL", 1, 1024),
                                         "digicoChannelNumberField", &W::channelNumber, &W::setChannelNumber,
                                         &W::channelNumberChanged),
        widgetFormField<W, bool>("displayUnits", fieldforms::checkBox("WIDGET_DIGICO_DISPLAY_UNITS_LABEL"),
                                 "digicoDisplayUnitsToggle", &W::displayUnits, &W::setDisplayUnits,
                                 &W::displayUnitsChanged),
        widgetFormField<W, std::int64_t>("faderFractionDigits",
                                         fieldforms::stepper("WIDGET_DIGICO_FADER_DIGITS_LABEL",
                                                             "WIDGET_DIGICO_FADER_DIGITS_PLACEHOLDER", 0, 4),
                                         "digicoFaderFractionDigitsField", &W::faderFractionDigits,
                                         &W::setFaderFractionDigits, &W::faderFractionDigitsChanged),
    };
}

} // namespace

// ---- channel ----

const WidgetKindDescription& DiGiCoChannelWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<DiGiCoChannelWidget, DiGiCoChannelWidgetHandler>({
        .components = &digicoChannelCustomComponents(),
        .defaultPieces = {4, 104, 7, 8},
        .storedKeys = {"style", "customLabel", "busType", "channelNumber", "displayUnits", "faderFractionDigits"},
        .formFields = channelFields(),
        .defaultStyle = static_cast<int>(DiGiCoChannelStyle::nameFaderUnit),
        .convertedKeepsConnection = false,
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<DiGiCoChannelStyle, DiGiCoPresetStyle<DiGiCoChannelStyle>>& DiGiCoChannelWidget::styleTable() {
    using S = DiGiCoChannelStyle;
    static const WidgetStyleTable<S, DiGiCoPresetStyle<S>> table({
        {S::fader, {7}},
        {S::faderUnit, {7, 8}},
        {S::nameFader, {4, 104, 7}},
        {S::nameFaderUnit, {4, 104, 7, 8}},
        {S::numberNameFaderUnit, {5, 104, 4, 104, 7, 8}},
        {S::mute, {9}},
        {S::nameMute, {4, 104, 9}},
        {S::numberNameMute, {5, 104, 4, 104, 9}},
        {S::solo, {10}},
        {S::nameSolo, {4, 104, 10}},
        {S::numberNameSolo, {5, 104, 4, 104, 10}},
    });
    return table;
}

DiGiCoChannelWidget::Style DiGiCoChannelWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::nameFaderUnit);
}

std::optional<QString> DiGiCoChannelWidget::makeFormatterText() const {
    using C = DiGiCoChannelCustomComponent;
    QString text = DescribedCueWidget::makeFormatterText().value_or(QString());
    // The bus and the number are the widget's choice, not the console's.
    text = replaced(std::move(text), static_cast<std::int64_t>(C::busType), label(busType()));
    return replaced(std::move(text), static_cast<std::int64_t>(C::channelNumber), QString::number(channelNumber()));
}

void DiGiCoChannelWidget::setBusType(WidgetDiGiCoBusType busType) {
    changeValue(&DiGiCoChannelChoice::busType, busType, &DiGiCoChannelWidget::busTypeChanged);
}

void DiGiCoChannelWidget::setChannelNumber(std::int64_t number) {
    // The editor's field keeps it within 1 to 1024; the widget takes it as given.
    changeValue(&DiGiCoChannelChoice::channelNumber, number, &DiGiCoChannelWidget::channelNumberChanged);
}

void DiGiCoChannelWidget::setDisplayUnits(bool display) {
    changeValue(&DiGiCoChannelChoice::displayUnits, display, &DiGiCoChannelWidget::displayUnitsChanged);
}

void DiGiCoChannelWidget::setFaderFractionDigits(std::int64_t digits) {
    // The editor's row keeps it within 0 to 4; the widget takes it as given.
    changeValue(&DiGiCoChannelChoice::faderFractionDigits, digits, &DiGiCoChannelWidget::faderFractionDigitsChanged);
}

// ---- info ----

const WidgetKindDescription& DiGiCoInfoWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<DiGiCoInfoWidget, DiGiCoInfoWidgetHandler>({
        .components = &digicoInfoCustomComponents(),
        .defaultPieces = {1, 104, 2},
        .storedKeys = {"style", "customLabel"},
        .defaultStyle = static_cast<int>(DiGiCoInfoStyle::consoleNameSessionTitle),
        .convertedKeepsConnection = false,
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<DiGiCoInfoStyle, DiGiCoPresetStyle<DiGiCoInfoStyle>>& DiGiCoInfoWidget::styleTable() {
    using S = DiGiCoInfoStyle;
    static const WidgetStyleTable<S, DiGiCoPresetStyle<S>> table({
        {S::consoleName, {1}},
        {S::sessionTitle, {2}},
        {S::consoleNameSessionTitle, {1, 104, 2}},
    });
    return table;
}

// ---- snapshot ----

const WidgetKindDescription& DiGiCoSnapshotWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<DiGiCoSnapshotWidget, DiGiCoSnapshotWidgetHandler>({
        .components = &digicoSnapshotCustomComponents(),
        .defaultPieces = {1, 104, 2},
        .storedKeys = {"style", "customLabel"},
        .defaultStyle = static_cast<int>(DiGiCoSnapshotStyle::numberName),
        .convertedKeepsConnection = false,
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<DiGiCoSnapshotStyle, DiGiCoPresetStyle<DiGiCoSnapshotStyle>>&
DiGiCoSnapshotWidget::styleTable() {
    using S = DiGiCoSnapshotStyle;
    static const WidgetStyleTable<S, DiGiCoPresetStyle<S>> table({
        {S::numberName, {1, 104, 2}},
        {S::number, {1}},
        {S::name, {2}},
    });
    return table;
}

namespace {
const WidgetKindRegistry::Registration channel(DiGiCoChannelWidget::entry());
const WidgetKindRegistry::Registration info(DiGiCoInfoWidget::entry());
const WidgetKindRegistry::Registration snapshot(DiGiCoSnapshotWidget::entry());
} // namespace

} // namespace kestrin
