#include "views/forms/WheelFocusGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace kestrin {

bool WheelFocusGuard::guards(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

bool WheelFocusGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives these the focus on a wheel turn before they see it, which
        // would let every turn through.
        if (guards(watched)) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (guards(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Not taken: the application hands it on to the parent, the page.
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return false;
}

namespace {

void installWheelFocusGuard() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->installEventFilter(new WheelFocusGuard(app));
}

// Every program that shows the views gets the guard with its application object.
Q_COREAPP_STARTUP_FUNCTION(installWheelFocusGuard)

} // namespace

} // namespace kestrin
