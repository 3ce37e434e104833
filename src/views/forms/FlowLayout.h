#pragma once

#include <QLayout>
#include <QMargins>

#include <vector>

class QHBoxLayout;

namespace kestrin {

// Items left to right in reading order, continued on the next line where the
// width runs out (a row of toggles in a narrow inspector). As narrow as its
// widest item. Main thread.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 6, int verticalSpacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle, or only measures; the height used.
    int arrange(const QRect& rect, bool place) const;

    std::vector<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
};

// The pieces of a row that go on over more lines in a narrow inspector, each
// piece kept whole on its line (a label stays with its field). Main thread.
class FlowPieces {
public:
    FlowPieces(QWidget* row, const QMargins& margins);
    // Starts the next piece after the last; what the line holds goes into it.
    QHBoxLayout* next();

private:
    QWidget* row_;
    FlowLayout* flow_;
};

} // namespace kestrin
