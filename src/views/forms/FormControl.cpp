#include "views/forms/FormControl.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QTimer>

namespace kestrin {

FormControl::FormControl(double disabledOpacity, QWidget* parent)
    : QWidget(parent), disabledOpacity_(disabledOpacity), opacity_(new QGraphicsOpacityEffect(this)) {
    opacity_->setOpacity(1.0);
    // Off while fully opaque: an effect draws its widget through a pixmap.
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);
}

void FormControl::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

double FormControl::drawnOpacity() const { return opacity_->isEnabled() ? opacity_->opacity() : 1.0; }

void FormControl::setDisabledOpacity(double opacity) {
    disabledOpacity_ = opacity;
    applyOpacity();
}

void FormControl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) applyOpacity();
    QWidget::changeEvent(event);
}

void FormControl::applyOpacity() {
    const bool enabled = isEnabled();
    opacity_->setOpacity(enabled ? 1.0 : disabledOpacity_);
    opacity_->setEnabled(!enabled && disabledOpacity_ < 1.0);
}

} // namespace kestrin
