/*
 * Draws the arrange and zoom symbols with QPainter and turns them into icons at three sizes, in a
 * normal and a greyed colour. An icon request wraps the matching paint function in a lambda, which
 * iconOf calls once per size and mode; the paint functions can also draw straight onto a caller's
 * painter. Lengths are fractions of the box width in both directions, so a symbol scales with its
 * box and the box is expected to be square.
 */
#include "views/composition/CompositionSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kestrin {

namespace {

// Bars laid along an edge or centre line: horizontal bars lined up on a
// vertical line at fraction `at` of the width (vertical when rotated).
void paintAlignment(QPainter& p, const QRectF& b, double at, bool rotated, const QColor& c) {
    p.save();
    // With the origin at the box centre, the quarter turn of the rotated form keeps the drawing
    // inside the same square.
    p.translate(b.center());
    if (rotated) p.rotate(90);
    const double s = b.width();
    // For a box 20 wide, fractions 0, 0.5 and 1 put the line at -10, 0 and 10.
    const double x = -s / 2 + at * s;
    p.setPen(QPen(c, s / 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, -s / 2), QPointF(x, s / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double longBar = s * 0.7, shortBar = s * 0.42, h = s * 0.2;
    const auto bar = [&](double width, double y) {
        // A bar grows away from its line: to the right at 0, to the left at 1, and centred across
        // it otherwise. The exact comparisons hold because the callers pass these fractions as
        // literals.
        const double left = at == 0 ? x : at == 1 ? x - width : x - width / 2;
        p.drawRoundedRect(QRectF(left, y, width, h), h / 4, h / 4);
    };
    bar(longBar, -s * 0.3);
    bar(shortBar, s * 0.1);
    p.restore();
}

// One block between two edge lines. The vertical form is the same drawing turned a quarter, which
// takes the side lines to the top and bottom.
void paintDistribution(QPainter& p, const QRectF& b, bool vertical, const QColor& c) {
    p.save();
    p.translate(b.center());
    if (vertical) p.rotate(90);
    const double s = b.width();
    p.setPen(QPen(c, s / 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-s / 2, -s / 2), QPointF(-s / 2, s / 2));
    p.drawLine(QPointF(s / 2, -s / 2), QPointF(s / 2, s / 2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-s * 0.14, -s * 0.3, s * 0.28, s * 0.6), s * 0.05, s * 0.05);
    p.restore();
}

// The pen and brush stay changed on return, as there is no save and restore here.
void paintChevrons(QPainter& p, const QRectF& b, bool up, int count, const QColor& c) {
    const double s = b.width();
    p.setPen(QPen(c, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double gap = s * 0.26;
    // Centres the stack on the box: two chevrons sit 0.13 of the width above and below the middle,
    // a single one exactly on it.
    const double first = b.center().y() - (count - 1) * gap / 2;
    for (int i = 0; i < count; ++i) {
        const double y = first + i * gap;
        // Painter y grows downwards, so a positive dy puts the ends below the tip and the chevron
        // points up.
        const double dy = up ? s * 0.16 : -s * 0.16;
        QPainterPath chevron;
        chevron.moveTo(b.center().x() - s * 0.32, y + dy);
        chevron.lineTo(b.center().x(), y - dy);
        chevron.lineTo(b.center().x() + s * 0.32, y + dy);
        p.drawPath(chevron);
    }
}

// Four squares, a dot in each: the widgets laid out over the picture.
void paintLayoutGrid(QPainter& p, const QRectF& b, const QColor& c) {
    const double s = b.width();
    const double gap = s * 0.12;
    // Two squares and one gap fill the width: at 100 the gap is 12 and each side 44.
    const double side = (s - gap) / 2;
    p.setPen(QPen(c, s / 14));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const QRectF square(b.left() + column * (side + gap), b.top() + row * (side + gap), side, side);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(square, s * 0.06, s * 0.06);
            p.setBrush(c);
            p.drawEllipse(square.center(), s * 0.06, s * 0.06);
        }
}

// The colours are fixed rather than taken from a palette; the disabled form is the same colour at
// alpha 90 of 255.
QIcon iconOf(const std::function<void(QPainter&, const QRectF&, const QColor&)>& paint) {
    QIcon icon;
    for (auto [mode, colour] : {std::pair{QIcon::Normal, QColor(0x20, 0x20, 0x24)},
                               std::pair{QIcon::Disabled, QColor(0x20, 0x20, 0x24, 90)}}) {
        for (int side : {16, 32, 48}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            // A tenth is left free on each side, so strokes centred on the box edge are not cut
            // off: at 16 pixels the box starts at 1.6 and is 12.8 wide.
            paint(painter, QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8), colour);
            // Painting has to end before the icon takes the pixmap, which should not be copied
            // while a painter is active on it.
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

} // namespace

void paintArrangeSymbol(QPainter& p, AppSymbol symbol, const QRectF& b, const QColor& c) {
    switch (symbol) {
    case AppSymbol::commonAlignLeft: paintAlignment(p, b, 0, false, c); break;
    case AppSymbol::commonAlignCenter: paintAlignment(p, b, 0.5, false, c); break;
    case AppSymbol::commonAlignRight: paintAlignment(p, b, 1, false, c); break;
    // A quarter turn clockwise takes the leading line to the top.
    case AppSymbol::commonAlignTop: paintAlignment(p, b, 0, true, c); break;
    case AppSymbol::commonAlignMiddle: paintAlignment(p, b, 0.5, true, c); break;
    case AppSymbol::commonAlignBottom: paintAlignment(p, b, 1, true, c); break;
    case AppSymbol::commonDistributeHorizontally: paintDistribution(p, b, false, c); break;
    case AppSymbol::commonDistributeVertically: paintDistribution(p, b, true, c); break;
    case AppSymbol::commonOrderForward: paintChevrons(p, b, true, 1, c); break;
    case AppSymbol::commonOrderFront: paintChevrons(p, b, true, 2, c); break;
    case AppSymbol::commonOrderBackward: paintChevrons(p, b, false, 1, c); break;
    case AppSymbol::commonOrderBack: paintChevrons(p, b, false, 2, c); break;
    case AppSymbol::layout: paintLayoutGrid(p, b, c); break;
    // A symbol outside this set paints nothing, so arrangeIcon gives a fully transparent icon for
    // it.
    default: break;
    }
}

void paintCanvasSymbol(QPainter& p, CanvasSymbol symbol, const QRectF& b, const QColor& c) {
    const double s = b.width();
    p.save();
    if (symbol == CanvasSymbol::zoomToFit) {
        p.setPen(QPen(c, s / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(b.adjusted(s * 0.28, s * 0.28, -s * 0.28, -s * 0.28), s * 0.05, s * 0.05);
        // Four arrows out of the corners.
        for (auto [corner, dir] : {std::pair{b.topLeft(), QPointF(1, 1)}, std::pair{b.topRight(), QPointF(-1, 1)},
                                   std::pair{b.bottomLeft(), QPointF(1, -1)}, std::pair{b.bottomRight(), QPointF(-1, -1)}}) {
            // The direction points inwards, so the arrow's tip is the corner itself and the two
            // short strokes along the edges form its head. The shaft ends at 0.2, short of the
            // frame that begins at 0.28.
            p.drawLine(corner, corner + dir * s * 0.2);
            p.drawLine(corner, corner + QPointF(dir.x(), 0) * s * 0.18);
            p.drawLine(corner, corner + QPointF(0, dir.y()) * s * 0.18);
        }
    } else {
        p.setPen(QPen(c, s / 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF lens(b.left(), b.top(), s * 0.68, s * 0.68);
        p.drawEllipse(lens);
        // 0.24 along both axes is about 0.34 along the diagonal, which is the lens radius, so the
        // handle starts on the rim.
        p.drawLine(lens.center() + QPointF(s * 0.24, s * 0.24), b.bottomRight());
        const double arm = s * 0.16;
        p.drawLine(lens.center() - QPointF(arm, 0), lens.center() + QPointF(arm, 0));
        // Both zoom symbols share the horizontal stroke; the vertical one turns the minus into a
        // plus.
        if (symbol == CanvasSymbol::zoomIn) p.drawLine(lens.center() - QPointF(0, arm), lens.center() + QPointF(0, arm));
    }
    p.restore();
}

QIcon arrangeIcon(AppSymbol symbol) {
    return iconOf([symbol](QPainter& p, const QRectF& b, const QColor& c) { paintArrangeSymbol(p, symbol, b, c); });
}

QIcon canvasIcon(CanvasSymbol symbol) {
    return iconOf([symbol](QPainter& p, const QRectF& b, const QColor& c) { paintCanvasSymbol(p, symbol, b, c); });
}

} // namespace kestrin
