#pragma once

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredColor.h"
#include "models/layout/composition/WidgetFont.h"

#include <nlohmann/json.hpp>

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// A text size in points on an output 1080 lines high.
struct WidgetFontSize {
    double rawValue = 27;

    // The range the editors offer; stored sizes are brought into it before
    // anything is drawn with them.
    static constexpr double minimum = 5;
    static constexpr double maximum = 400;
    static constexpr double standard = 27;

    friend bool operator==(const WidgetFontSize& a, const WidgetFontSize& b) { return a.rawValue == b.rawValue; }

    // The size within minimum...maximum; a value that is not finite gives the standard size.
    double clamped() const noexcept;
    // The size text is drawn at: the stored one, bounded above by the
    // maximum so that no bitmap grows without end; a value that is not
    // finite gives the standard size, one not above zero the least size a
    // font takes.
    double drawn() const noexcept;

    enum class Preset {
        pt10, pt11, pt12, micro, pt14, pt16, tiny, pt21, small, pt24, medium, large, extraLarge, pt48, pt60, pt72,
    };
    static const std::vector<Preset>& allPresets();
    static double points(Preset preset) noexcept;
    // The preset of exactly this size.
    static std::optional<Preset> presetFromRawValue(double points) noexcept;
    static std::optional<LocalizedStringResource> label(Preset preset);
    // "27 (Medium)", "12".
    static QString title(Preset preset);
    // A size as the operator reads it: at most one fraction digit, none when
    // whole, in the current locale (13.5, "13,5" in German).
    static QString pointsText(double points);

    // The widget's size from its stored object: with migrating, the older
    // "size" step; otherwise "fontSizeValue", else the older "fontSize" step,
    // else 27. Never fails.
    static WidgetFontSize decode(const nlohmann::ordered_json& object, bool migrating);
    // The same reading rule for other keys (the cue-light group text size).
    static WidgetFontSize decodeCurrent(const nlohmann::ordered_json& object, const char* numberKey,
                                        const char* legacyKey);
};

// The font-size steps of older stored forms: 50, 100, ... 500. Never written.
enum class LegacyWidgetFontSize { micro = 50, tiny = 100, small = 200, medium = 300, large = 400, extraLarge = 500 };
std::optional<LegacyWidgetFontSize> legacyWidgetFontSizeFromRawValue(std::int64_t raw) noexcept;
double points(LegacyWidgetFontSize size) noexcept;

enum class WidgetBackground { none = 1, glow = 2, fill = 3 };
// 2 is glow, 3 fill, anything else none.
WidgetBackground widgetBackgroundFromStored(std::int64_t raw) noexcept;
LocalizedStringResource title(WidgetBackground background);

// Three rows (top, middle, bottom) of three columns (leading, centre, trailing).
enum class WidgetAlignment {
    topLeading = 1, top, topTrailing, leading, center, trailing, bottomLeading, bottom, bottomTrailing,
};
const std::vector<WidgetAlignment>& allWidgetAlignments();
std::optional<WidgetAlignment> widgetAlignmentFromRawValue(std::int64_t raw) noexcept;
// 0 top, 1 middle, 2 bottom; 0 leading, 1 centre, 2 trailing.
int row(WidgetAlignment alignment) noexcept;
int column(WidgetAlignment alignment) noexcept;

enum class WidgetWrapping { overflow = 1, truncate = 2, wrap = 3 };
// 2 truncate, 3 wrap, anything else overflow.
WidgetWrapping widgetWrappingFromStored(std::int64_t raw) noexcept;
LocalizedStringResource title(WidgetWrapping wrapping);

// The handler's copy of a widget's alignable part.
struct WidgetAlignableData {
    WidgetAlignment alignment = WidgetAlignment::topLeading;
    WidgetWrapping wrapping = WidgetWrapping::overflow;
    friend bool operator==(const WidgetAlignableData&, const WidgetAlignableData&) = default;
};

// The handler's copy of a widget's text format.
struct WidgetTextFormatData {
    WidgetFontSize fontSize;
    WidgetFont font = WidgetFont::menlo;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<QString> formatterText;
    QString customLabel;
};

// The colours a handler draws with, taken from a widget's stored colours: the
// glow colour only with the glow style, the fill colour only with fill.
struct WidgetPlatformColors {
    QColor text;
    std::optional<QColor> glow;
    std::optional<QColor> fill;

    static WidgetPlatformColors make(const StoredColor& text, WidgetBackground style, const StoredColor& background);
};

} // namespace kestrin
