#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace kestrin::AudioViewStyle {

// The platform's roles, as the audio channel views use them.
inline QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }
inline QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
inline QColor secondary(const QPalette& palette) { return withOpacity(primary(palette), 0.55); }
inline QColor tertiary(const QPalette& palette) { return withOpacity(primary(palette), 0.3); }
inline QColor timecode() { return QColor(0xff, 0x9f, 0x0a); }

// The caption2 style: the one length the meters scale with.
inline QFont caption2(const QWidget& widget) {
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    return font;
}
// How much larger than at the desktop's usual 9 points the text is drawn.
inline double caption2Scale(const QWidget& widget) {
    const double size = widget.font().pointSizeF();
    return size > 0 ? size / 9.0 : 1.0;
}
inline void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

} // namespace kestrin::AudioViewStyle
