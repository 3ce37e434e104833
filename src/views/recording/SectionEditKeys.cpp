#include "views/recording/SectionEditKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace kestrin {

SectionEditKeys::SectionEditKeys(QWidget& section, std::function<bool()> editing, QPushButton& apply,
                                 QPushButton& cancelButton, std::function<void()> cancel)
    : QObject(&section), section_(section), editing_(std::move(editing)), apply_(apply), cancelButton_(cancelButton),
      cancel_(std::move(cancel)) {
    // The window is known once the section is shown in it.
    section_.installEventFilter(this);
}

bool SectionEditKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &section_) {
        if (event->type() == QEvent::Show) {
            QWidget* window = section_.window();
            if (window != window_) {
                if (window_) window_->removeEventFilter(this);
                window_ = window;
                window->installEventFilter(this);
            }
        }
        return false;
    }
    if (watched != window_ || event->type() != QEvent::KeyPress || !editing_() || !section_.isVisible()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (apply_.isEnabled()) apply_.click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (cancelButton_.isEnabled()) cancel_();
        return true;
    }
    return false;
}

} // namespace kestrin
