#pragma once

#include <QLabel>

#include <vector>

namespace kestrin {

// A one-line plain-text label whose digits all take the width of the widest
// digit, whatever the font, so that a changing number does not make the
// text around it jump. (Qt here cannot ask a font for its tabular figures.)
// Main thread.
class TabularDigitsLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabularDigitsLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where each character of the text is drawn: its left edge and width, in
    // the order of the text, for a line that starts at x = 0.
    struct Cell {
        qreal x = 0;
        qreal width = 0;
    };
    std::vector<Cell> cells() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineWidth() const;
};

} // namespace kestrin
