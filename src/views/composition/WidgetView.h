#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kestrin {

class Widget;

// What the canvas draws of one widget: a translucent dark box with a border
// (accent colour when selected), the name with a warning badge while its
// connection is missing or down, and the visible handles of a selected,
// enabled widget. Drawing only; the widgets layout owns the gestures.
struct WidgetViewStyle {
    double modifier = 1;       // canvas points per composition pixel
    double cornerRadius = 10;  // points; also the handles' size unit
    bool isSelected = false;
    double targetsOpacity = 0; // above 0 while the layout shows snap targets
    double handleWidth = 8;
    double borderWidth = 2;
    // Text lines leading unless the window is compact (then by the widget's alignment).
    bool compact = false;
    // Between the badge and the name: the style's own spacing.
    double spacing = 6;
};

// The fill's opacity: lighter for a selected widget while targets show.
double widgetViewFillOpacity(const WidgetViewStyle& style);

// Whether the badge shows: no connection chosen, or a chosen connection
// that is disconnected, only initialized or disabled. No badge for a widget
// without a connection part, or one whose connection no longer exists.
bool widgetShowsConnectionWarning(Widget& widget);

// Draws the box in the frame (canvas points).
void paintWidgetView(QPainter& painter, const QRectF& frame, Widget& widget, const WidgetViewStyle& style);

// Draws a snap target: a dark rounded rectangle.
void paintWidgetTarget(QPainter& painter, const QRectF& frame, double cornerRadius, double opacity);

} // namespace kestrin
