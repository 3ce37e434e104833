#include "families/sacn/widgets/SACNWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <cmath>

namespace kestrin {

namespace {
using Sort = WidgetCustomComponent::Sort;
using C = SACNCustomComponent;
} // namespace

const WidgetComponentFamily& sacnCustomComponents() {
    static const WidgetComponentFamily family = [] {
        std::vector<WidgetCustomComponent> all{
            {std::int64_t(C::address), Sort::data, "WIDGET_SACN_COMPONENT_FULL_ADDRESS",
             "WIDGET_SACN_COMPONENT_BRIEF_ADDRESS", ""},
            {std::int64_t(C::value), Sort::data, "WIDGET_SACN_COMPONENT_FULL_VALUE", "WIDGET_SACN_COMPONENT_BRIEF_VALUE",
             ""},
            {std::int64_t(C::customLabel), Sort::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
             "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
        };
        for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
        return WidgetComponentFamily("SACNCustomComponent", std::move(all));
    }();
    return family;
}

SACNWidgetValues SACNWidgetValues::decode(const nlohmann::ordered_json& object) {
    SACNWidgetValues values;
    values.address = stored::toInteger(stored::require(object, "address"), "address", INT64_MIN, INT64_MAX);
    const auto size = stored::toInteger(stored::require(object, "valueSize"), "valueSize", INT64_MIN, INT64_MAX);
    if (size != 8 && size != 16 && size != 24) throw StoredValueError("The value of \"valueSize\" is no value size");
    values.valueSize = static_cast<SACNValueSize>(size);
    const auto format = stored::toInteger(stored::require(object, "valueFormat"), "valueFormat", INT64_MIN, INT64_MAX);
    if (format != 1 && format != 2) throw StoredValueError("The value of \"valueFormat\" is no value format");
    values.valueFormat = static_cast<SACNValueFormat>(format);
    return values;
}

SACNWidgetValues SACNWidgetValues::fromLegacy(const LegacySACNWidget& legacy) {
    SACNWidgetValues values;
    values.address = legacy.address;
    values.valueSize = legacy.valueSize == LegacySACNWidget::ValueSize::bit24   ? SACNValueSize::bit24
                       : legacy.valueSize == LegacySACNWidget::ValueSize::bit16 ? SACNValueSize::bit16
                                                                                : SACNValueSize::bit8;
    values.valueFormat =
        legacy.valueFormat == LegacySACNWidget::ValueFormat::percent ? SACNValueFormat::percent : SACNValueFormat::output;
    return values;
}

void SACNWidgetValues::encode(nlohmann::ordered_json& object) const {
    object["address"] = address;
    object["valueSize"] = static_cast<std::int64_t>(valueSize);
    object["valueFormat"] = static_cast<std::int64_t>(valueFormat);
}

SACNWidgetData SACNWidgetData::of(const SACNWidgetValues& values) {
    SACNWidgetData data;
    // Below 1 reads slot 1: the handler never reads before the universe.
    const std::int64_t address = std::clamp<std::int64_t>(values.address, 1, 512);
    data.index = int(address - 1);
    data.valueSize = values.valueSize;
    if (values.valueSize == SACNValueSize::bit16 && data.index + 2 > 512) data.valueSize = SACNValueSize::bit8;
    if (values.valueSize == SACNValueSize::bit24) {
        if (data.index + 3 > 513) data.valueSize = SACNValueSize::bit8;
        else if (data.index + 3 == 513) data.valueSize = SACNValueSize::bit16;
    }
    data.valueFormat = values.valueFormat;
    return data;
}

QString sacnLevelText(const SACNWidgetData& data, const sacn::Levels& levels) {
    const std::size_t i = std::size_t(data.index);
    std::uint32_t value = levels[i];
    double maximum = 255;
    if (data.valueSize == SACNValueSize::bit16) {
        value = value * 256 + levels[i + 1];
        maximum = 65535;
    } else if (data.valueSize == SACNValueSize::bit24) {
        value = value * 65536 + levels[i + 1] * 256u + levels[i + 2];
        maximum = 16777215;
    }
    if (data.valueFormat == SACNValueFormat::output) return QString::number(value);
    return QString::number(static_cast<long long>(std::round(double(value) / maximum * 100.0))) + u'%';
}

SACNWidget::SACNWidget(Parts parts, QString customLabel, SACNWidgetValues values)
    : Described(std::move(parts), std::move(customLabel), 0), values_(values) {
    linkParts();
}

std::shared_ptr<SACNWidget> SACNWidget::fresh(Parts parts) {
    return std::make_shared<SACNWidget>(std::move(parts), QString(), SACNWidgetValues{});
}

std::shared_ptr<SACNWidget> SACNWidget::copy(Parts parts) const {
    return std::make_shared<SACNWidget>(std::move(parts), customLabel(), values_);
}

std::shared_ptr<SACNWidget> SACNWidget::read(Parts parts, const nlohmann::ordered_json& object) {
    QString label = QString::fromStdString(stored::toString(stored::require(object, "customLabel"), "customLabel"));
    return std::make_shared<SACNWidget>(std::move(parts), std::move(label), SACNWidgetValues::decode(object));
}

std::shared_ptr<SACNWidget> SACNWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    const auto& d = description();
    auto parts = legacyParts(legacy, staticKind, preset, *d.components, legacy.customStyleComponents);
    if (!legacy.sACN) return fresh(std::move(parts));
    return std::make_shared<SACNWidget>(std::move(parts), legacy.sACN->customLabel,
                                        SACNWidgetValues::fromLegacy(*legacy.sACN));
}

void SACNWidget::encodeValues(nlohmann::ordered_json& object) const {
    object["customLabel"] = customLabel().toStdString();
    values_.encode(object);
}

CueValuesHandlerSettings<SACNWidgetValues> SACNWidget::settingsFor(const WidgetData& data) {
    return {handlerSettings(data), values_, &sacnCustomComponents()};
}

void SACNWidget::setAddress(std::int64_t address) {
    changeProperty<SACNWidget>(values_.address, address, &SACNWidget::addressChanged);
}
void SACNWidget::setValueSize(SACNValueSize size) {
    changeProperty<SACNWidget>(values_.valueSize, size, &SACNWidget::valueSizeChanged);
}
void SACNWidget::setValueFormat(SACNValueFormat format) {
    changeProperty<SACNWidget>(values_.valueFormat, format, &SACNWidget::valueFormatChanged);
}

namespace {

// The slot, then the format and the size; a size reads as its width in bits
// in every language.
std::vector<WidgetFormField> sacnFormFields() {
    using W = SACNWidget;
    auto formats = fieldforms::choice("WIDGET_SACN_VALUE_FORMAT_LABEL", [] {
        return std::vector<FieldChoice>{
            {static_cast<std::int64_t>(SACNValueFormat::output), localized("WIDGET_SACN_VALUE_FORMAT_OUTPUT_LABEL")},
            {static_cast<std::int64_t>(SACNValueFormat::percent), localized("WIDGET_SACN_VALUE_FORMAT_PERCENT_LABEL")}};
    });
    auto sizes = fieldforms::choice("WIDGET_SACN_VALUE_SIZE_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto size : {SACNValueSize::bit8, SACNValueSize::bit16, SACNValueSize::bit24}) {
            const auto bits = static_cast<std::int64_t>(size);
            choices.push_back({bits, QString::number(bits) + QStringLiteral("-bit")});
        }
        return choices;
    });
    return {
        widgetFormField<W, std::int64_t>(
            "address", fieldforms::number("CONNECTION_SACN_ADDRESS_LABEL", "CONNECTION_SACN_ADDRESS_PLACEHOLDER", 1, 512),
            "sacnAddressField", &W::address, &W::setAddress, &W::addressChanged),
        widgetFormField<W, SACNValueFormat>("valueFormat", std::move(formats), "sacnValueFormatPicker", &W::valueFormat,
                                            &W::setValueFormat, &W::valueFormatChanged),
        widgetFormField<W, SACNValueSize>("valueSize", std::move(sizes), "sacnValueSizePicker", &W::valueSize,
                                          &W::setValueSize, &W::valueSizeChanged),
    };
}

} // namespace

const WidgetKindDescription& SACNWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<SACNWidget, SACNWidgetHandler>({
        .components = &sacnCustomComponents(),
        .defaultPieces = {std::int64_t(C::address), std::int64_t(C::delimiterColon), std::int64_t(C::delimiterSpace),
                          std::int64_t(C::value)},
        .storedKeys = {"customLabel", "address", "valueSize", "valueFormat"},
        .formFields = sacnFormFields(),
        .customLabelAfter = "address",
        .legacyColumns = LegacyColumnRule::belowHundred,
    });
    return d;
}

QString SACNWidgetHandler::fillTemplate(const sacn::Levels& universe) const {
    const auto data = SACNWidgetData::of(values());
    return formatter().compiled().fillWith([&](int number) -> std::optional<QString> {
        switch (static_cast<C>(number)) {
        case C::address: return QString::number(data.index + 1);
        case C::value: return sacnLevelText(data, universe);
        case C::customLabel: return formatter().formatterCustomLabel();
        default: return std::nullopt;
        }
    });
}

void SACNWidgetHandler::update(const sacn::Levels& universe) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(universe)));
}

namespace {
const WidgetKindRegistry::Registration registration(SACNWidget::entry());
} // namespace

} // namespace kestrin
