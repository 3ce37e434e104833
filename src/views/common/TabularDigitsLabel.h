#pragma once

#include "views/common/TabularDigits.h"

#include <QLabel>

#include <vector>

namespace kestrin {

// A plain-text label whose digits all take the width of the widest digit,
// whatever the font (TabularDigits), so that a changing number does not make the text
// around it jump. One
// line, or with word wrap on as many lines as its width needs, each broken
// where the widened text ends. Main thread.
class TabularDigitsLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabularDigitsLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Where each character of the text is drawn, for a line that starts at x = 0.
    using Cell = TabularDigits::Cell;
    std::vector<Cell> cells() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The part of the text on each line at the given width (one line
    // without word wrap), trailing spaces left out.
    QStringList lines(qreal width) const;
    std::vector<Cell> cellsOf(const QString& text) const;
    // Word breaks only: a word stays whole, as at the narrowest width.
    QStringList linesAt(qreal width, bool wordsOnly) const;
    int textHeight(qsizetype lineCount) const;
};

} // namespace kestrin
