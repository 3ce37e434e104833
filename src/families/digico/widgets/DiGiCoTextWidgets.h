#pragma once

#include "families/digico/widgets/DiGiCoWidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

namespace kestrin {

enum class DiGiCoChannelStyle : int {
    fader = 1, faderUnit = 2, nameFader = 3, nameFaderUnit = 4, numberNameFaderUnit = 5, mute = 6, nameMute = 7,
    numberNameMute = 8, solo = 9, nameSolo = 10, numberNameSolo = 11, custom = 9999
};
enum class DiGiCoInfoStyle : int { consoleName = 1, sessionTitle = 2, consoleNameSessionTitle = 3, custom = 9999 };
enum class DiGiCoSnapshotStyle : int { numberName = 1, number = 2, name = 3, custom = 9999 };

// One console channel burnt into the picture as a line of text: its number
// and name, fader level with or without the unit, mute or solo state. The
// bus title and number are written into the template here. Its live
// handler is DiGiCoChannelWidgetHandler. Main thread.
class DiGiCoChannelWidget : public DescribedCueWidget<DiGiCoChannelWidget, WidgetKind::digicoChannel,
                                                      DiGiCoChannelStyle, DiGiCoChannelChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, DiGiCoPresetStyle<Style>>& styleTable();
    // Any number that names no style reads as name, fader and unit.
    static Style styleFromStored(std::int64_t raw) noexcept;
    template <class Row>
    static QString compose(const Row& row, bool tokens) {
        return composeDiGiCoPreset(digicoChannelCustomComponents(), row.pieces, tokens);
    }

    using DescribedCueWidget::DescribedCueWidget;

    std::optional<QString> makeFormatterText() const override;

    WidgetDiGiCoBusType busType() const noexcept { return values().busType; }
    void setBusType(WidgetDiGiCoBusType busType);
    std::int64_t channelNumber() const noexcept { return values().channelNumber; }
    void setChannelNumber(std::int64_t number);
    bool displayUnits() const noexcept { return values().displayUnits; }
    void setDisplayUnits(bool display);
    std::int64_t faderFractionDigits() const noexcept { return values().faderFractionDigits; }
    void setFaderFractionDigits(std::int64_t digits);

Q_SIGNALS:
    void busTypeChanged();
    void channelNumberChanged();
    void displayUnitsChanged();
    void faderFractionDigitsChanged();
};

// The console's name and its session's file name.
class DiGiCoInfoWidget
    : public DescribedCueWidget<DiGiCoInfoWidget, WidgetKind::digicoInfo, DiGiCoInfoStyle, CueNoValues> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, DiGiCoPresetStyle<Style>>& styleTable();
    template <class Row>
    static QString compose(const Row& row, bool tokens) {
        return composeDiGiCoPreset(digicoInfoCustomComponents(), row.pieces, tokens);
    }
    // Unknown values read as the name and the session title together.
    static Style styleFromStored(std::int64_t raw) noexcept {
        return styleTable().fromStored(raw, Style::consoleNameSessionTitle);
    }
    using DescribedCueWidget::DescribedCueWidget;
    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), {}, description().components};
    }
};

// The console's current snapshot: its number and name.
class DiGiCoSnapshotWidget : public DescribedCueWidget<DiGiCoSnapshotWidget, WidgetKind::digicoSnapshot,
                                                       DiGiCoSnapshotStyle, CueNoValues> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, DiGiCoPresetStyle<Style>>& styleTable();
    template <class Row>
    static QString compose(const Row& row, bool tokens) {
        return composeDiGiCoPreset(digicoSnapshotCustomComponents(), row.pieces, tokens);
    }
    using DescribedCueWidget::DescribedCueWidget;
    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), {}, description().components};
    }
};

} // namespace kestrin
