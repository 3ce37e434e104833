/*
 * Converts stored numbers into text format values, and those values into points, grid positions,
 * colours and titles for display. A font size is read either as a free number or as one of the
 * older numbered steps, and is kept as read; limits apply only when a caller asks for the clamped
 * or drawn size. Numbers that name no known choice become a default or an empty optional, so one
 * odd value does not make the whole format unreadable.
 */
#include "models/layout/widgets/WidgetTextFormat.h"

#include "foundation/StoredJson.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrin {

// The finite check must come first, because std::clamp passes NaN through unchanged. Infinity also
// gives the standard size rather than the maximum.
double WidgetFontSize::clamped() const noexcept {
    if (!std::isfinite(rawValue)) return standard;
    return std::clamp(rawValue, minimum, maximum);
}

// Shares the upper limit with clamped() but goes down to 0.01, so a stored 3 is drawn at 3 while 0
// or a negative number still gives a size above 0, as a font requires.
double WidgetFontSize::drawn() const noexcept {
    if (!std::isfinite(rawValue)) return standard;
    constexpr double least = 0.01;
    return std::clamp(rawValue, least, maximum);
}

// In ascending order of points. presetFromRawValue searches this list, so a new preset must be
// added here as well as in points().
const std::vector<WidgetFontSize::Preset>& WidgetFontSize::allPresets() {
    static const std::vector<Preset> all{Preset::pt10, Preset::pt11,   Preset::pt12,  Preset::micro,
                                         Preset::pt14, Preset::pt16,   Preset::tiny,  Preset::pt21,
                                         Preset::small, Preset::pt24,  Preset::medium, Preset::large,
                                         Preset::extraLarge, Preset::pt48, Preset::pt60, Preset::pt72};
    return all;
}

double WidgetFontSize::points(Preset preset) noexcept {
    switch (preset) {
    case Preset::pt10: return 10;
    case Preset::pt11: return 11;
    case Preset::pt12: return 12;
    case Preset::micro: return 13.5;
    case Preset::pt14: return 14;
    case Preset::pt16: return 16;
    case Preset::tiny: return 18;
    case Preset::pt21: return 21;
    case Preset::small: return 22.5;
    case Preset::pt24: return 24;
    case Preset::medium: return 27;
    case Preset::large: return 31.5;
    case Preset::extraLarge: return 36;
    case Preset::pt48: return 48;
    case Preset::pt60: return 60;
    case Preset::pt72: return 72;
    }
    return 27;
}

// Exact comparison works because the preset sizes are whole or half numbers, which a double holds
// exactly. 13.5 finds micro, while 13 or 13.4 finds nothing and remains a free size.
std::optional<WidgetFontSize::Preset> WidgetFontSize::presetFromRawValue(double value) noexcept {
    for (auto preset : allPresets()) {
        if (points(preset) == value) return preset;
    }
    return std::nullopt;
}

// Presets without a name of their own have no label, and title() then shows the number alone.
std::optional<LocalizedStringResource> WidgetFontSize::label(Preset preset) {
    switch (preset) {
    case Preset::micro: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_MICRO_LABEL");
    case Preset::tiny: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_TINY_LABEL");
    case Preset::small: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_SMALL_LABEL");
    case Preset::medium: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_MEDIUM_LABEL");
    case Preset::large: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_LARGE_LABEL");
    case Preset::extraLarge: return LocalizedStringResource::plain("WIDGET_COMMON_FONT_SIZE_EXTRA_LARGE_LABEL");
    default: return std::nullopt;
    }
}

QString WidgetFontSize::pointsText(double points) {
    // A plain number: the operator's decimal mark, no grouping.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(points, 'f', 1);
    // 13.0 is written 13.
    const QString zero = locale.decimalPoint() + locale.zeroDigit();
    // The text has exactly one decimal, so only a whole number can end in mark and zero: 22.5
    // stays as it is. Mark and digit come from the locale, since either may differ from "." and
    // "0".
    if (text.endsWith(zero)) text.chop(zero.size());
    return text;
}

QString WidgetFontSize::title(Preset preset) {
    QString text = pointsText(points(preset));
    if (auto l = label(preset)) text += QStringLiteral(" (") + l->resolved() + QLatin1Char(')');
    return text;
}

namespace {
// Points for an older numbered step, or nothing when the member is missing, is no integer, or
// names no step. The callers then go on to their default.
std::optional<double> legacyPoints(const nlohmann::ordered_json& object, const char* key) {
    const auto* value = stored::find(object, key);
    if (!value) return std::nullopt;
    // Any number with an integral value names its step: 100.0 is 100.
    std::int64_t raw = 0;
    // A value of the wrong kind or outside 0 to 500 is treated like a missing one instead of
    // ending the decoding.
    try {
        raw = stored::toInteger(*value, key, 0, 500);
    } catch (const StoredValueError&) {
        return std::nullopt;
    }
    const auto size = legacyWidgetFontSizeFromRawValue(raw);
    if (!size) return std::nullopt;
    return points(*size);
}
} // namespace

// The free number wins over the older step when both are present. It is returned without clamping,
// so a stored 1000 survives being read. A null numberKey skips straight to the step.
WidgetFontSize WidgetFontSize::decodeCurrent(const nlohmann::ordered_json& object, const char* numberKey,
                                             const char* legacyKey) {
    if (!object.is_object()) return {};
    if (numberKey) {
        const auto* value = stored::find(object, numberKey);
        if (value && value->is_number()) {
            const double d = value->get<double>();
            if (std::isfinite(d)) return {d};
        }
    }
    if (auto p = legacyPoints(object, legacyKey)) return {*p};
    return {};
}

// When migrating, "size" holds a step and not points: 18 there names no step and gives the default
// size, whereas 18 in "fontSizeValue" means 18 points.
WidgetFontSize WidgetFontSize::decode(const nlohmann::ordered_json& object, bool migrating) {
    if (migrating) {
        if (!object.is_object()) return {};
        if (auto p = legacyPoints(object, "size")) return {*p};
        return {};
    }
    return decodeCurrent(object, "fontSizeValue", "fontSize");
}

// The cast is made only for the listed numbers. The range check in legacyPoints would still let
// 250 through, which is refused here.
std::optional<LegacyWidgetFontSize> legacyWidgetFontSizeFromRawValue(std::int64_t raw) noexcept {
    switch (raw) {
    case 50: case 100: case 200: case 300: case 400: case 500: return static_cast<LegacyWidgetFontSize>(raw);
    default: return std::nullopt;
    }
}

double points(LegacyWidgetFontSize size) noexcept {
    switch (size) {
    case LegacyWidgetFontSize::micro: return 13.5;
    case LegacyWidgetFontSize::tiny: return 18;
    case LegacyWidgetFontSize::small: return 22.5;
    case LegacyWidgetFontSize::medium: return 27;
    case LegacyWidgetFontSize::large: return 31.5;
    case LegacyWidgetFontSize::extraLarge: return 36;
    }
    // Reached only by a value outside the enumerators; it gets the medium size.
    return 27;
}

// Any other number, including one not known here, means no background.
WidgetBackground widgetBackgroundFromStored(std::int64_t raw) noexcept {
    if (raw == 2) return WidgetBackground::glow;
    if (raw == 3) return WidgetBackground::fill;
    return WidgetBackground::none;
}

LocalizedStringResource title(WidgetBackground background) {
    switch (background) {
    case WidgetBackground::none: return LocalizedStringResource::plain("WIDGET_COMMON_BACKGROUND_NONE");
    case WidgetBackground::glow: return LocalizedStringResource::plain("WIDGET_COMMON_BACKGROUND_GLOW");
    case WidgetBackground::fill: return LocalizedStringResource::plain("WIDGET_COMMON_BACKGROUND_FILL");
    }
    return LocalizedStringResource::plain("WIDGET_COMMON_BACKGROUND_NONE");
}

const std::vector<WidgetAlignment>& allWidgetAlignments() {
    // Built once on first use, in the order of the stored numbers, which runs through the grid row
    // by row.
    static const std::vector<WidgetAlignment> all = [] {
        std::vector<WidgetAlignment> v;
        for (int i = 1; i <= 9; ++i) v.push_back(static_cast<WidgetAlignment>(i));
        return v;
    }();
    return all;
}

// Unlike the background and wrapping conversions, this one reports an unknown number, leaving the
// choice of a default to the caller.
std::optional<WidgetAlignment> widgetAlignmentFromRawValue(std::int64_t raw) noexcept {
    if (raw < 1 || raw > 9) return std::nullopt;
    return static_cast<WidgetAlignment>(raw);
}

// The numbers 1 to 9 fill a three by three grid row by row, both results counting from 0.
// Alignment 6 gives row 5 / 3 = 1 and column 5 % 3 = 2, the right end of the middle row.
int row(WidgetAlignment alignment) noexcept { return (static_cast<int>(alignment) - 1) / 3; }
int column(WidgetAlignment alignment) noexcept { return (static_cast<int>(alignment) - 1) % 3; }

WidgetWrapping widgetWrappingFromStored(std::int64_t raw) noexcept {
    if (raw == 2) return WidgetWrapping::truncate;
    if (raw == 3) return WidgetWrapping::wrap;
    return WidgetWrapping::overflow;
}

LocalizedStringResource title(WidgetWrapping wrapping) {
    switch (wrapping) {
    case WidgetWrapping::overflow: return LocalizedStringResource::plain("WIDGET_COMMON_WRAPPING_OVERFLOW_LABEL");
    case WidgetWrapping::truncate: return LocalizedStringResource::plain("WIDGET_COMMON_WRAPPING_TRUNCATE_LABEL");
    case WidgetWrapping::wrap: return LocalizedStringResource::plain("WIDGET_COMMON_WRAPPING_WRAP_LABEL");
    }
    return LocalizedStringResource::plain("WIDGET_COMMON_WRAPPING_OVERFLOW_LABEL");
}

// At most one of glow and fill is set, which lets the text attributes treat them as alternatives.
// With no background style the background colour is ignored.
WidgetPlatformColors WidgetPlatformColors::make(const StoredColor& text, WidgetBackground style,
                                                const StoredColor& background) {
    WidgetPlatformColors colors;
    colors.text = text.toQColor();
    if (style == WidgetBackground::glow) colors.glow = background.toQColor();
    if (style == WidgetBackground::fill) colors.fill = background.toQColor();
    return colors;
}

} // namespace kestrin
