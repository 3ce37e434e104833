#include "views/common/SecondaryClick.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>

namespace kestrin {

namespace {

class SecondaryButtonFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) break;
            event->accept();
            return true;
        }
        case QEvent::MouseMove: {
            // A drag with the secondary button alone selects nothing either.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() != Qt::RightButton) break;
            event->accept();
            return true;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SecondaryClick::keepSelection(QAbstractItemView& view) {
    view.viewport()->installEventFilter(new SecondaryButtonFilter(&view));
}

} // namespace kestrin
