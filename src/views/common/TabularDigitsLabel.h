#pragma once

#include "views/common/TabularDigits.h"

#include <QLabel>

#include <vector>

namespace kestrin {

// A one-line plain-text label whose digits all take the width of the widest
// digit, whatever the font (TabularDigits), so that a changing number does
// not make the text around it jump. Main thread.
class TabularDigitsLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabularDigitsLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where each character of the text is drawn, for a line that starts at x = 0.
    using Cell = TabularDigits::Cell;
    std::vector<Cell> cells() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineWidth() const;
};

} // namespace kestrin
