#include "views/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestrin::WindowPlacement {

QRect placement(QSize wanted, QSize minimum, const QRect& available) {
    const QSize room = (available.size() - QSize(frameMargin, frameMargin)).expandedTo(QSize(1, 1));
    const QSize size = wanted.boundedTo(room).expandedTo(minimum).expandedTo(QSize(1, 1));
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    // Larger than the area: its title bar stays on the screen.
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    return placed;
}

void place(QWidget& window, QSize wanted) {
    const QWidget* anchor = window.parentWidget() ? window.parentWidget()->window() : &window;
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const bool fixed = window.minimumSize() == window.maximumSize();
    const QSize asked = fixed ? window.minimumSize() : wanted;
    const QSize minimum = fixed ? asked : window.minimumSizeHint().expandedTo(window.minimumSize());
    const QRect placed = placement(asked, minimum, screen->availableGeometry());
    if (!fixed) window.resize(placed.size());
    window.move(placed.topLeft());
}

} // namespace kestrin::WindowPlacement
