#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QFontMetricsF;
class QPainter;

namespace kestrin {

// One line of text whose digits all take the width of the widest digit of
// their script, whatever the font, so that a changing number does not make
// the text around it move. (Qt here cannot ask a font for its tabular
// figures.) Main thread.
namespace TabularDigits {

// Where a character is drawn: its left edge and width for a line that
// starts at x = 0. A run of other characters is drawn whole with its first
// character; the others of the run have width 0.
struct Cell {
    qreal x = 0;
    qreal width = 0;
};

// One cell per character of text, in the order of the text; the runs stand
// in their visual order for the direction.
std::vector<Cell> cells(const QString& text, const QFont& font, Qt::LayoutDirection direction);
// The cell of a digit: the widest of the ten digits of its own script.
qreal digitCell(const QFontMetricsF& metrics, QChar digit);
// How wide the line is.
qreal width(const std::vector<Cell>& cells);

// Draws text on one line inside box in the painter's font and pen, placed
// by the alignment (visual for the direction); a line too wide for the box
// is cut at its end with an ellipsis.
void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
          Qt::LayoutDirection direction);

} // namespace TabularDigits
} // namespace kestrin
