#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QMetaObject>

#include <functional>
#include <utility>

namespace kestrin {

// A picker whose list holds still while it is open: what changed meanwhile
// shows once it closes, after the choice that closed it has been taken.
// Main thread.
class HeldListPicker : public QComboBox {
public:
    HeldListPicker(std::function<void()> caughtUp, QWidget* parent = nullptr)
        : QComboBox(parent), caughtUp_(std::move(caughtUp)) {}

    // Whether a new list must wait for the open one to close.
    bool holds() {
        if (view()->isVisible()) stale_ = true;
        return stale_;
    }

    void hidePopup() override {
        QComboBox::hidePopup();
        if (!stale_) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!stale_ || view()->isVisible()) return;
                stale_ = false;
                if (caughtUp_) caughtUp_();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> caughtUp_;
    bool stale_ = false;
};

} // namespace kestrin
