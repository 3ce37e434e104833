#pragma once

#include <QFont>

class QWidget;

namespace kestrin {

// The named text styles of the screens, as sizes relative to the widget's own
// (body) font, so that they follow the desktop's font size.
namespace TextStyle {

enum class Style {
    largeTitle,  // twice the body
    title2,      // two steps above the body
    title3,      // a step above the body
    headline,    // the body's size, bold
    body,        // the body itself
    callout,     // a step below the body
    subheadline, // a step below the callout
    footnote,   // a step below the callout; the caption's size
    caption,
};

QFont font(Style style, const QFont& body);
// Sets the style's font on the widget, from the font it has now.
void apply(QWidget& widget, Style style);

} // namespace TextStyle
} // namespace kestrin
