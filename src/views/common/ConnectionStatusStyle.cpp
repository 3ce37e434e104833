#include "views/common/ConnectionStatusStyle.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygonF>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kestrin::ConnectionStatusStyle {

QColor red() { return QColor(0xE5, 0x39, 0x35); }
QColor yellow() { return QColor(0xF9, 0xC0, 0x2A); }
QColor green() { return QColor(0x34, 0xC7, 0x59); }

QColor secondary() {
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}

QColor color(const ConnectionStatus& status) {
    switch (status.statusCase()) {
    case ConnectionStatus::Case::disconnected: return red();
    case ConnectionStatus::Case::connectedErrors: return yellow();
    case ConnectionStatus::Case::initialized:
    case ConnectionStatus::Case::disabled: return secondary();
    case ConnectionStatus::Case::listening:
    case ConnectionStatus::Case::connected: return green();
    }
    return secondary();
}

namespace {

QPixmap tinted(const QPixmap& source, const QColor& tint) {
    QPixmap result = source;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
    return result;
}

// A transparent picture of the size, drawn by draw(painter) with antialiasing.
template <class Draw>
QPixmap drawnPicture(QSize size, Draw draw) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return pixmap;
}

QPixmap framedText(const QString& text, const QColor& tint, QSize size) {
    return drawnPicture(size, [&](QPainter& painter) {
        painter.setPen(QPen(tint, 1.2));
        const QRectF frame = QRectF(QPointF(), QSizeF(size)).adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(frame, 4, 4);
        QFont font = painter.font();
        font.setPixelSize(std::max(6, size.height() / 2));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(frame, Qt::AlignCenter, text);
    });
}

// A symbol drawn in lines of the tint: draw gets the painter, the square it
// may fill (its top-left corner and side) and the width of a line.
template <class Draw>
QPixmap lineSymbol(const QColor& tint, QSize size, Draw draw) {
    return drawnPicture(size, [&](QPainter& painter) {
        const qreal side = std::min(size.width(), size.height());
        const qreal pen = std::max<qreal>(1.2, side / 12);
        painter.setPen(QPen(tint, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        draw(painter, QPointF((size.width() - side) / 2, (size.height() - side) / 2), side, pen);
    });
}

// A circle around an arrow pointing down, in lines: the theme's update icons
// are filled badges that read as a dark blot at list size.
QPixmap downloadSymbol(const QColor& tint, QSize size) {
    return lineSymbol(tint, size, [](QPainter& painter, QPointF origin, qreal side, qreal pen) {
        const QRectF circle = QRectF(origin, QSizeF(side, side)).adjusted(pen, pen, -pen, -pen);
        painter.drawEllipse(circle);
        const QPointF centre = circle.center();
        const qreal arm = circle.width() * 0.22;
        painter.drawLine(QPointF(centre.x(), centre.y() - arm * 1.3), QPointF(centre.x(), centre.y() + arm));
        painter.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x(), centre.y() + arm));
        painter.drawLine(QPointF(centre.x() + arm, centre.y()), QPointF(centre.x(), centre.y() + arm));
    });
}

// A picture with a pointer on it: making a composition the one shown. The
// theme has no such icon.
QPixmap makeActiveSymbol(const QColor& tint, QSize size) {
    return lineSymbol(tint, size, [&tint](QPainter& painter, QPointF origin, qreal side, qreal pen) {
        painter.drawRoundedRect(QRectF(origin.x() + pen, origin.y() + side * 0.12, side * 0.72, side * 0.56), pen,
                                pen);
        // The pointer, filled, its tip inside the picture.
        const QPointF tip = origin + QPointF(side * 0.5, side * 0.42);
        const qreal unit = side * 0.5;
        QPolygonF arrow;
        for (const QPointF& corner : {QPointF(0, 0), QPointF(0, 1), QPointF(0.28, 0.74), QPointF(0.45, 1.1),
                                      QPointF(0.6, 1.03), QPointF(0.43, 0.68), QPointF(0.78, 0.68)}) {
            arrow << tip + corner * unit;
        }
        painter.setBrush(tint);
        painter.setPen(QPen(tint, pen * 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolygon(arrow);
    });
}

// "record.circle" (a ring around the record dot) and "record.circle.fill" (a
// filled disc with the dot parted from it by a clear ring). The theme's record
// picture is a plain disc.
QPixmap recordCircle(bool filled, const QColor& tint, QSize size) {
    return drawnPicture(size, [&](QPainter& painter) {
        const qreal side = std::min(size.width(), size.height());
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(centre, side * 11 / 24, side * 11 / 24);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, side * (filled ? 8 : 9) / 24, side * (filled ? 8 : 9) / 24);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(tint);
        painter.drawEllipse(centre, side * (filled ? 5 : 6) / 24, side * (filled ? 5 : 6) / 24);
    });
}

// "display.and.arrow.down": a display on its stand with an arrow pointing
// down in its screen. The theme has the display alone.
QPixmap displayAndArrowDown(const QColor& tint, QSize size) {
    return drawnPicture(size, [&](QPainter& painter) {
        const qreal side = std::min(size.width(), size.height());
        const QRectF square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
        const qreal stroke = std::max<qreal>(1.0, side / 12);
        QPen pen(tint, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF screen(square.left() + stroke, square.top() + side * 0.12, side - 2 * stroke, side * 0.62);
        painter.drawRoundedRect(screen, side * 0.08, side * 0.08);
        const qreal foot = square.top() + side * 0.88;
        painter.drawLine(QPointF(square.center().x(), screen.bottom()), QPointF(square.center().x(), foot));
        painter.drawLine(QPointF(square.left() + side * 0.3, foot), QPointF(square.right() - side * 0.3, foot));
        const qreal x = screen.center().x();
        const qreal top = screen.top() + side * 0.12;
        const qreal tip = screen.bottom() - side * 0.12;
        painter.drawLine(QPointF(x, top), QPointF(x, tip));
        painter.drawPolyline(QPolygonF({QPointF(x - side * 0.14, tip - side * 0.14), QPointF(x, tip),
                                        QPointF(x + side * 0.14, tip - side * 0.14)}));
    });
}

// Symbols the theme has no picture of, drawn in the tint within the size's
// square: "square.grid.3x2" (three by two squares in lines),
// "paintbrush.pointed" (a brush, its pointed tip down to the left) and
// "wand.and.stars" (a wand with sparkles about its tip).
std::optional<QPixmap> drawnFigure(std::string_view name, const QColor& tint, QSize size) {
    if (name != "square.grid.3x2" && name != "paintbrush.pointed" && name != "wand.and.stars") return std::nullopt;
    return drawnPicture(size, [&](QPainter& painter) {
        const qreal side = std::min(size.width(), size.height());
        const QPointF origin((size.width() - side) / 2, (size.height() - side) / 2);
        const auto at = [&](qreal x, qreal y) { return origin + QPointF(x * side, y * side); };
        if (name == "square.grid.3x2") {
            const qreal cell = side * 0.24;
            const qreal gap = side * 0.1;
            const qreal stroke = std::max<qreal>(1.0, side / 16);
            painter.setPen(QPen(tint, stroke));
            painter.setBrush(Qt::NoBrush);
            const QPointF first = at(0.04, 0.21) + QPointF(stroke / 2, stroke / 2);
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 3; ++column) {
                    const QRectF square(first + QPointF(column * (cell + gap), row * (cell + gap)),
                                        QSizeF(cell - stroke, cell - stroke));
                    painter.drawRoundedRect(square, cell * 0.18, cell * 0.18);
                }
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        if (name == "paintbrush.pointed") {
            // Drawn upright about the centre, then turned so the tip points down
            // to the left.
            painter.translate(at(0.5, 0.5));
            painter.rotate(45);
            const qreal s = side;
            painter.drawRoundedRect(QRectF(-0.07 * s, -0.52 * s, 0.14 * s, 0.5 * s), 0.07 * s, 0.07 * s);
            painter.drawRect(QRectF(-0.11 * s, -0.06 * s, 0.22 * s, 0.14 * s));
            QPainterPath tip;
            tip.moveTo(-0.11 * s, 0.08 * s);
            tip.cubicTo(-0.12 * s, 0.28 * s, -0.02 * s, 0.4 * s, 0, 0.5 * s);
            tip.cubicTo(0.02 * s, 0.4 * s, 0.12 * s, 0.28 * s, 0.11 * s, 0.08 * s);
            tip.closeSubpath();
            painter.drawPath(tip);
            return;
        }
        // The wand, then a sparkle at its tip and two smaller ones.
        painter.setPen(QPen(tint, side * 0.11, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(0.1, 0.9), at(0.56, 0.44));
        painter.setPen(Qt::NoPen);
        const auto sparkle = [&](QPointF centre, qreal radius) {
            QPolygonF star;
            for (int i = 0; i < 8; ++i) {
                const qreal r = i % 2 == 0 ? radius : radius * 0.3;
                const qreal angle = std::numbers::pi / 4 * i - std::numbers::pi / 2;
                star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
            }
            painter.drawPolygon(star);
        };
        sparkle(at(0.76, 0.24), side * 0.2);
        sparkle(at(0.36, 0.16), side * 0.12);
        sparkle(at(0.86, 0.64), side * 0.1);
    });
}

// The filled circles with their sign cut out ("xmark.circle.fill"): the
// theme's signs stand alone, without the disc.
std::optional<QPixmap> circledSign(std::string_view name, const QColor& tint, QSize size) {
    QString sign;
    if (name == "plus.circle.fill") sign = QStringLiteral("+");
    else if (name == "xmark.circle.fill") sign = QStringLiteral("\u00D7");
    else if (name == "arrow.up.arrow.down.circle.fill") sign = QStringLiteral("\u21C5");
    else if (name == "info.circle.fill") sign = QStringLiteral("i");
    else return std::nullopt;
    return drawnPicture(size, [&](QPainter& painter) {
        const qreal side = std::min(size.width(), size.height());
        const QRectF square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(square.adjusted(side / 24, side / 24, -side / 24, -side / 24));
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(std::max(6, int(std::lround(side * 2 / 3))));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(square, Qt::AlignCenter, sign);
    });
}

// The severity marks of the event list, which the theme has in neither form:
// a shape in lines around its sign ("exclamationmark.triangle",
// "xmark.octagon"), or filled with its sign cut out ("xmark.octagon.fill").
QPolygonF triangle(QPointF origin, qreal side, qreal inset) {
    return QPolygonF({origin + QPointF(side / 2, inset), origin + QPointF(side - inset, side * 0.9 - inset),
                      origin + QPointF(inset, side * 0.9 - inset)});
}

QPolygonF octagon(QPointF origin, qreal side, qreal inset) {
    QPolygonF corners;
    const QPointF centre = origin + QPointF(side / 2, side / 2);
    // Flat at the top, as a stop sign.
    const qreal radius = (side / 2 - inset) / std::cos(std::numbers::pi / 8);
    for (int i = 0; i < 8; ++i) {
        const qreal angle = std::numbers::pi / 8 + i * std::numbers::pi / 4;
        corners << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return corners;
}

void drawCross(QPainter& painter, QPointF centre, qreal arm) {
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}

std::optional<QPixmap> severitySymbol(std::string_view name, const QColor& tint, QSize size) {
    if (name == "exclamationmark.triangle") {
        return lineSymbol(tint, size, [](QPainter& painter, QPointF origin, qreal side, qreal pen) {
            painter.drawPolygon(triangle(origin, side, pen / 2));
            const qreal x = origin.x() + side / 2;
            painter.drawLine(QPointF(x, origin.y() + side * 0.38), QPointF(x, origin.y() + side * 0.58));
            painter.drawPoint(QPointF(x, origin.y() + side * 0.72));
        });
    }
    if (name == "xmark.octagon") {
        return lineSymbol(tint, size, [](QPainter& painter, QPointF origin, qreal side, qreal pen) {
            painter.drawPolygon(octagon(origin, side, pen / 2));
            drawCross(painter, origin + QPointF(side / 2, side / 2), side * 0.17);
        });
    }
    if (name != "xmark.octagon.fill") return std::nullopt;
    return lineSymbol(tint, size, [&tint](QPainter& painter, QPointF origin, qreal side, qreal pen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawPolygon(octagon(origin, side, 0.5));
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(QPen(Qt::black, std::max<qreal>(1.5, pen * 1.2), Qt::SolidLine, Qt::RoundCap));
        drawCross(painter, origin + QPointF(side / 2, side / 2), side * 0.17);
    });
}

} // namespace

QPixmap symbol(AppSymbol role, const QColor& tint, QSize size) { return symbol(systemName(role), tint, size); }

QPixmap symbol(std::string_view symbolName, const QColor& tint, QSize size) {
    static const bool themeReady = [] {
        // Platforms without a desktop theme (offscreen) look nowhere but in
        // the resources: add the system's icon folders and its default theme.
        QStringList paths = QIcon::themeSearchPaths();
        for (const auto& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory))
            if (!paths.contains(folder)) paths << folder;
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)themeReady;
    if (symbolName == systemName(AppSymbol::updates)) return downloadSymbol(tint, size);
    if (symbolName == systemName(AppSymbol::compositionMakeActive)) return makeActiveSymbol(tint, size);
    if (symbolName == "display.and.arrow.down") return displayAndArrowDown(tint, size);
    if (auto drawn = drawnFigure(symbolName, tint, size)) return *drawn;
    if (symbolName == "record.circle" || symbolName == "record.circle.fill")
        return recordCircle(symbolName == "record.circle.fill", tint, size);
    if (auto drawn = circledSign(symbolName, tint, size)) return *drawn;
    if (auto drawn = severitySymbol(symbolName, tint, size)) return *drawn;
    const QString name = freedesktopIconName(symbolName);
    // Debian's Adwaita ships the symbolic forms only, beside a few legacy
    // pictures in full colour: those are drawn as they are, since a tint
    // turns a picture into its silhouette.
    const QIcon lines = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    const QIcon icon = lines.isNull() ? QIcon::fromTheme(name) : lines;
    if (!name.isEmpty() && !icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(size);
        if (!pixmap.isNull()) return lines.isNull() ? pixmap : tinted(pixmap, tint);
    }
    return drawnPicture(size, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        const int side = std::min(size.width(), size.height()) - 2;
        painter.drawEllipse(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
    });
}

QPixmap kindImage(ConnectionKind kind, const QColor& tint, QSize size) {
    QString name = QString::fromUtf8(caseName(kind).data(), qsizetype(caseName(kind).size()));
    return framedText(name.left(4).toUpper(), tint, size);
}

QPixmap kindImage(ActionsConnectionKind kind, const QColor& tint, QSize size) {
    switch (kind) {
    case ActionsConnectionKind::osc: return framedText(QStringLiteral("OSC"), tint, size);
    case ActionsConnectionKind::midi: return framedText(QStringLiteral("MIDI"), tint, size);
    }
    return framedText(QString(), tint, size);
}

} // namespace kestrin::ConnectionStatusStyle
