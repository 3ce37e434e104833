#include "families/ma3/widgets/MA3MasterWidget.h"

#include "families/ma3/widgets/MA3MasterWidgetHandler.h"

namespace kestrin {

using C = MA3MasterCustomComponent;

namespace {

std::vector<WidgetFormField> masterFields() {
    using W = MA3MasterWidget;
    using T = MA3MasterType;
    auto types = fieldforms::choice("WIDGET_MA3_MASTER_TYPE_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto t : allMA3MasterTypes()) choices.push_back({static_cast<std::int64_t>(t), label(t)});
        return choices;
    });
    return {
        widgetFormField<W, T>("masterType", std::move(types), "ma3MasterTypePicker", &W::masterType, &W::setMasterType,
                              &W::masterTypeChanged),
        widgetFormField<W, std::int64_t>(
            "dataPool", fieldforms::number("WIDGET_MA3_DATA_POOL_LABEL", "WIDGET_MA3_DATA_POOL_PLACEHOLDER", 1, 128),
            "ma3DataPoolField", &W::dataPool, &W::setDataPool, &W::dataPoolChanged),
    };
}

} // namespace

const WidgetKindDescription& MA3MasterWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MA3MasterWidget, MA3MasterWidgetHandler>({
        .components = &ma3MasterCustomComponents(),
        .defaultPieces = {1, 103, 104, 2, 104, 3, 103, 104, 4, 5},
        .storedKeys = {"style", "customLabel", "dataPool", "masterType", "masterSubtype", "masterSubtypeInstance"},
        .optionalStoredKeys = {"masterSubtypeInstance"},
        .formFields = masterFields(),
        .defaultStyle = static_cast<int>(MA3MasterStyle::typeSubtypeValueUnit),
        .hasLegacyGrid = false,
    });
    return d;
}

const WidgetStyleTable<MA3MasterStyle, CuePresetStyle<MA3MasterStyle, C>>& MA3MasterWidget::styleTable() {
    // The subtitle names the four pieces; the template is made below.
    static const WidgetStyleTable<Style, CuePresetStyle<Style, C>> table({
        {Style::typeSubtypeValueUnit, nullptr, false, {C::type, C::subtype, C::value, C::unit}},
    });
    return table;
}

MA3MasterWidget::Style MA3MasterWidget::styleFromStored(std::int64_t raw) noexcept {
    return raw == CueStyledTextWidget::customStyleRaw ? Style::custom : Style::typeSubtypeValueUnit;
}

std::optional<QString> MA3MasterWidget::makeFormatterText() const {
    const auto subtype = masterSubtype();
    if (style() != Style::custom)
        return label(masterType()) + u' ' + label(subtype) + QStringLiteral(": ") +
               formatterToken(static_cast<std::int64_t>(C::value)) + u' ' + unitLabel(subtype);
    // The type, title and unit are the widget's choice, not the console's.
    QString text = styleParts().formatterText();
    text = replaceToken(std::move(text), static_cast<std::int64_t>(C::type), label(masterType()));
    text = replaceToken(std::move(text), static_cast<std::int64_t>(C::subtype), label(subtype));
    return replaceToken(std::move(text), static_cast<std::int64_t>(C::unit), unitLabel(subtype));
}

void MA3MasterWidget::setDataPool(std::int64_t dataPool) {
    changeValue(&MA3MasterChoice::dataPool, dataPool, &MA3MasterWidget::dataPoolChanged);
}

void MA3MasterWidget::setMasterType(MA3MasterType type) {
    if (type == masterType()) return;
    changeValue(&MA3MasterChoice::masterType, type, &MA3MasterWidget::masterTypeChanged);
    setMasterSubtypeInstance(std::nullopt);
    if (type != MA3MasterType::grand) setMasterSubtypeGrand(MA3GrandMaster::master);
    if (type != MA3MasterType::speed) setMasterSubtypeSpeed(MA3SpeedMaster::speed1);
    if (type != MA3MasterType::playback) setMasterSubtypePlayback(MA3PlaybackMaster::playback1);
}

void MA3MasterWidget::setMasterSubtypeGrand(MA3GrandMaster master) {
    if (master == masterSubtypeGrand()) return;
    changeValue(&MA3MasterChoice::grand, master, &MA3MasterWidget::masterSubtypeGrandChanged);
    setMasterSubtypeInstance(defaultInstance(master));
}

void MA3MasterWidget::setMasterSubtypeSpeed(MA3SpeedMaster master) {
    changeValue(&MA3MasterChoice::speed, master, &MA3MasterWidget::masterSubtypeSpeedChanged);
}

void MA3MasterWidget::setMasterSubtypePlayback(MA3PlaybackMaster master) {
    changeValue(&MA3MasterChoice::playback, master, &MA3MasterWidget::masterSubtypePlaybackChanged);
}

void MA3MasterWidget::setMasterSubtypeInstance(std::optional<std::int64_t> instance) {
    changeValue(&MA3MasterChoice::instance, instance, &MA3MasterWidget::masterSubtypeInstanceChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(MA3MasterWidget::entry());
} // namespace

} // namespace kestrin
