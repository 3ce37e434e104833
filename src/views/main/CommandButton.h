#pragma once

#include <QKeySequence>
#include <QPushButton>

#include <functional>

namespace kestrin {

// A button that only carries a keyboard shortcut: no room, nothing drawn,
// never focused, but its shortcut works anywhere in its window. Main thread.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(int key, Qt::KeyboardModifiers modifiers, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace kestrin
