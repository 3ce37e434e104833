#pragma once

#include "models/layout/widgets/WidgetTextFormat.h"

#include <QColor>
#include <QFont>

#include <optional>

namespace kestrin {

// How lines end when the text is wider than its box.
enum class WidgetLineBreak { standard, truncateTail, truncateMiddle, truncateHead, characterWrap };

// Everything a handler draws its text with, built once per creation or
// reconfiguration and replaced whole. Point sizes are pixels: the text is
// drawn at 72 dots per inch.
struct WidgetTextAttributes {
    QFont font;
    QColor foreground;
    std::optional<QColor> glowColor;
    double glowRadius = 0;
    // Only when there is no glow.
    std::optional<QColor> fillColor;
    // Absent for kinds without an alignable part: the defaults apply.
    std::optional<Qt::Alignment> horizontalAlignment;
    WidgetLineBreak lineBreak = WidgetLineBreak::standard;

    // The number of entries an attributed-string dictionary of the same
    // attributes would have: font, underline, colour and paragraph style,
    // plus a shadow or a background colour.
    int entryCount() const noexcept { return 4 + ((glowColor || fillColor) ? 1 : 0); }
};

namespace WidgetHandlerTextFormat {
// Every handler uses 1; the size of a text handler never changes otherwise.
constexpr double fontSizeMultiplier = 1.0;

// The font is the widget's size (brought into 5...400 points) times scale
// times multiplier; the glow blur is scale x min(9, size x 0.25).
WidgetTextAttributes makeTextAttributes(const WidgetTextFormatData& format, const WidgetPlatformColors& colors,
                                        const std::optional<WidgetAlignableData>& alignable, double scale,
                                        double multiplier = fontSizeMultiplier);
} // namespace WidgetHandlerTextFormat

// The font of the widget font at a size: the mapped installed family (logged
// once when a stand-in is used), bold and italic only when the family has such
// a face, never a synthesised one.
QFont makeWidgetFont(WidgetFont font, double pointSize, bool bold, bool italic);

} // namespace kestrin
