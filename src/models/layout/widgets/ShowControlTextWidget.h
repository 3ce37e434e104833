#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/HeldBackData.h"
#include "models/network/midi/MIDIMessages.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The pieces of a show-control text; the raw value is stored.
enum class ShowControlCustomComponent : std::int64_t {
    deviceIDTitle = 1, commandFormatTitle = 2, commandTitle = 3, dataTitle = 4, deviceID = 5, commandFormat = 6,
    command = 7, data = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
WidgetComponentFamily showControlComponentFamily(std::string name);
// A new widget's pieces: device, colon, command, blank, data.
const std::vector<std::int64_t>& showControlDefaultPieces();

// How a show-control widget shows a message and whether its data fields
// carry their labels: "dataFormat" (2 hex, any other number text) and
// "contextLabels" (on when absent).
struct ShowControlValues {
    MIDIShowControlDataFormat dataFormat = MIDIShowControlDataFormat::text;
    bool contextLabels = true;

    static ShowControlValues decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    friend bool operator==(const ShowControlValues&, const ShowControlValues&) = default;
};

// The line of one MIDI Show Control message: the template's tokens filled
// with the device, command format, command, data and custom label.
QString showControlText(const WidgetTextTemplate& compiled, const MIDIShowControl& message,
                        const ShowControlValues& values, const QString& customLabel);

// The shape of a widget that shows the last MIDI Show Control message: the
// shared text parts, the operator's pieces (no preset styles), the custom
// label, the data format and the context labels. Main thread.
class ShowControlTextWidget : public CueListTextWidget {
    Q_OBJECT
public:
    std::optional<QString> makeFormatterText() const override { return styleParts().formatterText(); }
    void refreshListSubtitle() override { common().setListSubtitle(styleParts().subtitle()); }

    const ShowControlValues& values() const noexcept { return values_; }
    MIDIShowControlDataFormat dataFormat() const noexcept { return values_.dataFormat; }
    void setDataFormat(MIDIShowControlDataFormat format);
    bool contextLabels() const noexcept { return values_.contextLabels; }
    void setContextLabels(bool on);

Q_SIGNALS:
    void dataFormatChanged();
    void contextLabelsChanged();

protected:
    ShowControlTextWidget(Parts parts, QString customLabel, ShowControlValues values);

    // "customLabel" (required), then the values, after the shared parts.
    void encodeValues(nlohmann::ordered_json& object) const;
    static QString decodeCustomLabel(const nlohmann::ordered_json& object);
    CueValuesHandlerSettings<ShowControlValues> showControlSettings(const WidgetData& data,
                                                                    const WidgetComponentFamily& components);

private:
    ShowControlValues values_;
};

// No style: the operator's pieces are the whole template.
enum class ShowControlNoStyle : int { custom = 9999 };

// The standard rows of the data format (its label keys by kind) and the context labels.
template <class W>
std::vector<WidgetFormField> showControlFields(const char* formatLabel, const char* textLabel, const char* hexLabel,
                                               const char* contextLabel) {
    auto format = fieldforms::choice(formatLabel, [textLabel, hexLabel] {
        return std::vector<FieldChoice>{{static_cast<std::int64_t>(MIDIShowControlDataFormat::text), localized(textLabel)},
                                        {static_cast<std::int64_t>(MIDIShowControlDataFormat::hex), localized(hexLabel)}};
    });
    return {widgetFormField<W, MIDIShowControlDataFormat>("dataFormat", std::move(format), "showControlDataFormatPicker",
                                                          &W::dataFormat, &W::setDataFormat, &W::dataFormatChanged),
            widgetFormField<W, bool>("contextLabels", fieldforms::toggle(contextLabel), "showControlContextLabelsSwitch",
                                     &W::contextLabels, &W::setContextLabels, &W::contextLabelsChanged)};
}

// The show-control kind W of kind K.
template <class W, WidgetKind K>
class DescribedShowControlWidget : public DescribedWidget<W, ShowControlTextWidget, K, ShowControlNoStyle> {
    using Described = DescribedWidget<W, ShowControlTextWidget, K, ShowControlNoStyle>;

public:
    using Parts = CueListTextWidget::Parts;

    DescribedShowControlWidget(Parts parts, QString customLabel, ShowControlValues values)
        : Described(std::move(parts), std::move(customLabel), values) {
        this->linkParts();
    }

    static std::shared_ptr<W> fresh(Parts parts) {
        return std::make_shared<W>(std::move(parts), QString(), ShowControlValues{});
    }
    std::shared_ptr<W> copy(Parts parts) const {
        return std::make_shared<W>(std::move(parts), this->customLabel(), this->values());
    }
    static std::shared_ptr<W> read(Parts parts, const nlohmann::ordered_json& object) {
        QString label = ShowControlTextWidget::decodeCustomLabel(object);
        return std::make_shared<W>(std::move(parts), std::move(label), ShowControlValues::decode(object));
    }
    void encodeValues(nlohmann::ordered_json& object) const { ShowControlTextWidget::encodeValues(object); }
    CueValuesHandlerSettings<ShowControlValues> settingsFor(const WidgetData& data) {
        return this->showControlSettings(data, *W::description().components);
    }
};

// The live renderer of a show-control widget: the template filled from each
// message its connection lets through; drawn only when the text changed.
// Widget handler queue after construction.
class ShowControlTextHandler : public HeldBackData<CueValuesTextHandler<ShowControlValues>, MIDIShowControl> {
public:
    using HeldBackData::HeldBackData;

    QString fillTemplate(const MIDIShowControl& message) const;

protected:
    QString textOf(const MIDIShowControl& message) const override { return fillTemplate(message); }
    void showMessage(const MIDIShowControl& message) { showHeldBack(message); }
};

} // namespace kestrin
