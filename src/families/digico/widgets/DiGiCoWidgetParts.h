#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/WidgetCustomComponent.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The bus a widget shows a channel of, as stored (1 to 5) and offered.
enum class WidgetDiGiCoBusType : std::int64_t { input = 1, aux = 2, group = 3, matrix = 4, controlGroup = 5 };

const std::vector<WidgetDiGiCoBusType>& allWidgetDiGiCoBusTypes();
QString label(WidgetDiGiCoBusType type);
DiGiCoBusType consoleBusType(WidgetDiGiCoBusType type);
// None for any number but 1 to 5.
std::optional<WidgetDiGiCoBusType> widgetDiGiCoBusTypeFromRaw(std::int64_t raw);

// The level in the user's locale with that many fraction digits; "-inf" at
// -90 dB or below; none before the console reported a level.
std::optional<QString> faderValueText(std::optional<double> decibels, int fractionDigits);
// The position on the fader travel, 0 to 1, piecewise linear through
// -90, -50, -30, -10 and +10 dB.
std::optional<double> faderFraction(std::optional<double> decibels);

// The channel a channel widget shows: "busType" (1 to 5, anything else
// refuses the widget), "channelNumber" (clamped to 1...1024), "displayUnits",
// "faderFractionDigits" (clamped to 0...4).
struct DiGiCoChannelChoice {
    WidgetDiGiCoBusType busType = WidgetDiGiCoBusType::input;
    std::int64_t channelNumber = 1;
    bool displayUnits = true;
    std::int64_t faderFractionDigits = 2;

    static DiGiCoChannelChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    DiGiCoStateKey key() const { return DiGiCoStateKey::channel(consoleBusType(busType), channelNumber); }
    friend bool operator==(const DiGiCoChannelChoice&, const DiGiCoChannelChoice&) = default;
};

enum class DiGiCoChannelCustomComponent : std::int64_t {
    channelTitle = 1, busTitle = 2, channelName = 4, channelNumber = 5, busType = 6, faderValue = 7, unit = 8,
    muteStatus = 9, soloStatus = 10, customLabel = 11,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& digicoChannelCustomComponents();

enum class DiGiCoInfoCustomComponent : std::int64_t {
    consoleName = 1, sessionTitle = 2, customLabel = 3,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& digicoInfoCustomComponents();

enum class DiGiCoSnapshotCustomComponent : std::int64_t {
    snapshotNumber = 1, snapshotName = 2, customLabel = 3,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& digicoSnapshotCustomComponents();

} // namespace kestrin

namespace kestrin {

// A preset style of a DiGiCo text kind: its pieces in order, delimiters
// included ("%04 %07%08" is name, space, fader value, unit).
template <class S>
struct DiGiCoPresetStyle {
    S style;
    std::vector<std::int64_t> pieces;
};

// The template (tokens and delimiters) or the list subtitle (the full labels
// of the data pieces, one blank between) of a preset.
QString composeDiGiCoPreset(const WidgetComponentFamily& family, const std::vector<std::int64_t>& pieces, bool tokens);

// Fills a template with the values of its tokens; when any token of the
// kind has no value, the whole text is the fallback.
template <class F>
QString fillOrFallback(const WidgetTextTemplate& compiled, F&& values, const QString& fallback) {
    bool missing = false;
    QString text = compiled.fillWith([&](int number) {
        auto value = values(number);
        if (!value) missing = true;
        return value;
    });
    return missing ? fallback : text;
}

} // namespace kestrin
