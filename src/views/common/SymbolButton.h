#pragma once

#include <QPushButton>

class QPainter;

namespace kestrin {

// A push button drawn as one symbol, in the shapes the main window's record
// and snapshot controls share: round over the picture (white), round in the
// preview's bar, or the toolbar's panel with the symbol and a title in a row.
// Subclasses draw the symbol their state shows. Main thread.
class SymbolButton : public QPushButton {
    Q_OBJECT
public:
    enum class Shape {
        overlay,
        preview,
        toolbar,
        hidden, // never drawn and takes no room: it only holds a shortcut
    };

    Shape shape() const { return shape_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    SymbolButton(Shape shape, QWidget* parent);

    // The current symbol, centred in the box, in the colour.
    virtual void drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const = 0;
    // The text beside the toolbar symbol, and the least width it takes.
    virtual QString title() const = 0;
    virtual int titleMinimumWidth() const { return 0; }

    void paintEvent(QPaintEvent* event) override;
    // The round shapes take clicks inside their circle only.
    bool hitButton(const QPoint& pos) const override;

private:
    Shape shape_;
};

} // namespace kestrin
