#pragma once

#include <QObject>

class QWidget;

namespace kestrin {

// Drop-downs and spin boxes take the mouse wheel only while they have the
// keyboard focus: a wheel turned over one that the operator did not click
// into scrolls the page around it instead of changing its value. One guard
// for the whole application, installed when the application object is made;
// it also keeps the wheel from giving such a control the focus. Main thread.
class WheelFocusGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the guard holds this widget: a drop-down or a spin box.
    static bool guards(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestrin
