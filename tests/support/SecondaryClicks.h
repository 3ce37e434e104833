#pragma once

// A secondary click on a list's row as a mouse makes it: through the row's
// window, so the window turns the press into the menu request as it does for
// a person. Header only: the views tests include it.
#include "support/Fixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace kestrin::test {

// `look` sees the menu the click opened (a blocking one too); the menu then
// closes unless `look` already chose an item. False when no menu opened.
inline bool secondaryClick(QAbstractItemView& view, const QModelIndex& index, const std::function<void(QMenu&)>& look) {
    QWidget* top = view.viewport()->window();
    QWindow* window = top->windowHandle();
    if (!window) return false;
    const QPoint at = view.viewport()->mapTo(top, view.visualRect(index).center());
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen) return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        seen = true;
        look(*menu);
        if (menu->isVisible()) menu->close();
    });
    poll.start();
    QTest::mousePress(window, Qt::RightButton, {}, at);
    spinUntil([&] { return seen; }, std::chrono::milliseconds(2000));
    poll.stop();
    QTest::mouseRelease(window, Qt::RightButton, {}, at);
    return seen;
}

inline QAction* menuItem(QMenu& menu, const char* name) {
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String(name)) return action;
    return nullptr;
}

} // namespace kestrin::test
