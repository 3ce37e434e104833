#pragma once

// The picture a menu row starts with, as drawn: the first run of columns
// with dark ink in the row (a gap parts it from the title). Header only: the
// views tests include it, the support library does not link the widgets.
#include "support/Fixtures.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace kestrin::test {

inline QSize leadingPicture(const QImage& drawn, const QRect& row) {
    int first = -1, last = -1, top = row.bottom(), bottom = row.top();
    for (int x = row.left(); x <= row.right(); ++x) {
        bool ink = false;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (drawn.pixelColor(x, y).lightness() >= 110) continue;
            ink = true;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (ink && first < 0) first = x;
        if (ink) last = x;
        if (!ink && first >= 0) break;
    }
    return first < 0 ? QSize() : QSize(last - first + 1, bottom - top + 1);
}

// A menu's entries, its separators left out.
inline std::vector<QAction*> menuRows(const QMenu& menu) {
    std::vector<QAction*> rows;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) rows.push_back(action);
    return rows;
}

// The leading pictures of a menu's rows as a click on its button opens it,
// one for each of the entries rows() names; the menu is closed after. None
// when the menu does not open.
inline std::vector<QSize> openedMenuPictures(QWidget& button, QMenu& menu,
                                             const std::function<std::vector<QAction*>()>& rows) {
    std::vector<QSize> pictures;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
        if (!menu.isVisible() || !pictures.empty()) return;
        const QImage drawn = menu.grab().toImage();
        for (QAction* row : rows()) pictures.push_back(leadingPicture(drawn, menu.actionGeometry(row)));
        menu.close();
    });
    poll.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    if (!spinUntil([&] { return !pictures.empty() && !menu.isVisible(); })) return {};
    return pictures;
}

} // namespace kestrin::test
