#include "views/main/CommandButton.h"

namespace kestrin {

CommandButton::CommandButton(int key, Qt::KeyboardModifiers modifiers, std::function<void()> action, QWidget* parent)
    : QPushButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setFixedSize(0, 0);
    setShortcut(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

} // namespace kestrin
