#pragma once

#include "views/main/RecordControls.h"

#include <QPushButton>

namespace kestrin {

// The button that takes a snapshot of the current picture, in the
// presentation of its style; the menu style is a QAction (SnapshotMenuAction).
// Main thread.
class SnapshotButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { overlay, toolbar, menu, preview };

    SnapshotButton(TakeSnapshot takeSnapshot, Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    TakeSnapshot takeSnapshot_;
    Style style_;
};

} // namespace kestrin
