#pragma once

#include "views/common/SymbolButton.h"
#include "views/main/RecordControls.h"

namespace kestrin {

// The button that takes a snapshot of the current picture, in the
// presentation of its style; the menu style is a QAction (SnapshotMenuAction).
// Main thread.
class SnapshotButton : public SymbolButton {
    Q_OBJECT
public:
    enum class Style { overlay, toolbar, menu, preview };

    SnapshotButton(TakeSnapshot takeSnapshot, Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }

protected:
    void drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const override;
    QString title() const override { return text(); }

private:
    TakeSnapshot takeSnapshot_;
    Style style_;
};

} // namespace kestrin
