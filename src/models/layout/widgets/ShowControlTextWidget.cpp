#include "models/layout/widgets/ShowControlTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/network/midi/MSCCommandFormat.h"
#include "models/network/midi/MSCDeviceID.h"
#include "models/network/midi/MSCShowControlText.h"

#include <fmt/format.h>

namespace kestrin {

namespace {

using Sort = WidgetCustomComponent::Sort;
using C = ShowControlCustomComponent;

WidgetCustomComponent mscPiece(C piece, Sort sort, const char* name) {
    std::string full = std::string("COMMON_MSC_COMPONENT_FULL_") + name;
    std::string value = sort == Sort::title ? full : std::string();
    return {static_cast<std::int64_t>(piece), sort, std::move(full), std::string("COMMON_MSC_COMPONENT_BRIEF_") + name,
            std::move(value)};
}

QString hexByte(std::uint8_t byte) { return QString::fromStdString(fmt::format("0x{:02X}", byte)); }

} // namespace

WidgetComponentFamily showControlComponentFamily(std::string name) {
    std::vector<WidgetCustomComponent> all{
        mscPiece(C::deviceIDTitle, Sort::title, "DEVICE_ID_TITLE"),
        mscPiece(C::commandFormatTitle, Sort::title, "COMMAND_FORMAT_TITLE"),
        mscPiece(C::commandTitle, Sort::title, "COMMAND_TITLE"),
        mscPiece(C::dataTitle, Sort::title, "DATA_TITLE"),
        mscPiece(C::deviceID, Sort::data, "DEVICE_ID"),
        // The command format's keys are spelled so in every translation table.
        mscPiece(C::commandFormat, Sort::data, "COMAND_FORMAT"),
        mscPiece(C::command, Sort::data, "COMMAND"),
        mscPiece(C::data, Sort::data, "DATA"),
        {static_cast<std::int64_t>(C::customLabel), Sort::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
         "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""},
    };
    for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
    return WidgetComponentFamily(std::move(name), std::move(all));
}

const std::vector<std::int64_t>& showControlDefaultPieces() {
    static const std::vector<std::int64_t> pieces{std::int64_t(C::deviceID), std::int64_t(C::delimiterColon),
                                                  std::int64_t(C::command), std::int64_t(C::delimiterSpace),
                                                  std::int64_t(C::data)};
    return pieces;
}

ShowControlValues ShowControlValues::decode(const nlohmann::ordered_json& object) {
    ShowControlValues values;
    const auto format = stored::toInteger(stored::require(object, "dataFormat"), "dataFormat", INT64_MIN, INT64_MAX);
    values.dataFormat = format == 2 ? MIDIShowControlDataFormat::hex : MIDIShowControlDataFormat::text;
    if (const auto* labels = stored::find(object, "contextLabels", false))
        values.contextLabels = stored::toBool(*labels, "contextLabels");
    return values;
}

void ShowControlValues::encode(nlohmann::ordered_json& object) const {
    object["dataFormat"] = static_cast<int>(dataFormat);
    object["contextLabels"] = contextLabels;
}

QString showControlText(const WidgetTextTemplate& compiled, const MIDIShowControl& message,
                        const ShowControlValues& values, const QString& customLabel) {
    const bool hex = values.dataFormat == MIDIShowControlDataFormat::hex;
    return compiled.fillWith([&](int number) -> std::optional<QString> {
        switch (static_cast<C>(number)) {
        case C::deviceID: return MSCDeviceID{message.deviceId}.displayText(hex);
        case C::commandFormat: {
            if (hex) return hexByte(message.commandFormat);
            const auto format = MSCCommandFormats::fromRaw(message.commandFormat);
            return format ? MSCCommandFormats::label(*format) : hexByte(message.commandFormat);
        }
        case C::command: return hex ? hexByte(mscCommandRaw(message.command)) : mscCommandLabel(message.command);
        case C::data: return formattedData(message, hex, values.contextLabels);
        case C::customLabel: return customLabel;
        default: return std::nullopt;
        }
    });
}

ShowControlTextWidget::ShowControlTextWidget(Parts parts, QString customLabel, ShowControlValues values)
    : CueListTextWidget(std::move(parts), std::move(customLabel), 0), values_(values) {}

void ShowControlTextWidget::setDataFormat(MIDIShowControlDataFormat format) {
    changeProperty<ShowControlTextWidget>(values_.dataFormat, format, &ShowControlTextWidget::dataFormatChanged);
}

void ShowControlTextWidget::setContextLabels(bool on) {
    changeProperty<ShowControlTextWidget>(values_.contextLabels, on, &ShowControlTextWidget::contextLabelsChanged);
}

void ShowControlTextWidget::encodeValues(nlohmann::ordered_json& object) const {
    object["customLabel"] = customLabel().toStdString();
    values_.encode(object);
}

QString ShowControlTextWidget::decodeCustomLabel(const nlohmann::ordered_json& object) {
    return QString::fromStdString(stored::toString(stored::require(object, "customLabel"), "customLabel"));
}

CueValuesHandlerSettings<ShowControlValues> ShowControlTextWidget::showControlSettings(
    const WidgetData& data, const WidgetComponentFamily& components) {
    return {handlerSettings(data), values_, &components};
}

QString ShowControlTextHandler::fillTemplate(const MIDIShowControl& message) const {
    return showControlText(formatter().compiled(), message, values(), formatter().formatterCustomLabel());
}

} // namespace kestrin
