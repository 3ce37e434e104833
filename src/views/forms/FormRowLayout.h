#pragma once

#include <QLayout>

#include <vector>

namespace kestrin {

// The layout of a labelled row: the label, the content beside it, and lines
// under them (a refusal under the content, a caption across the row). Where
// the row is too narrow for the label and the content side by side, the
// content goes under the label, and every line across the whole width: the
// row is then as narrow as its widest item. Heights follow the width. Main
// thread.
class FormRowLayout : public QLayout {
public:
    explicit FormRowLayout(QWidget* parent);
    ~FormRowLayout() override;

    void setLabel(QWidget* label, Qt::Alignment alignment);
    // Replaces the content; the old content's widget is not deleted.
    void setContent(QWidget* content);
    // A line under the label and the content, in the order of `row` (1 and
    // up): under the content when in column 1, across the row when it spans
    // both columns.
    void addWidget(QWidget* widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                   Qt::Alignment alignment = {});
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);

    // Whether the content stands under the label at this width of the row.
    bool stacksAt(int width) const;
    // As last laid out.
    bool isStacked() const { return stacked_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Line {
        QLayoutItem* item;
        int row;
        bool underContent;
    };
    std::vector<QLayoutItem*> items() const;
    int labelWidth() const;
    // Between the label and the content; none beside a hidden or empty label.
    int gap() const;
    // The height of the contents at that width, placing the items when asked.
    int arrange(const QRect& area, bool place) const;

    QLayoutItem* label_ = nullptr;
    QLayoutItem* content_ = nullptr;
    std::vector<Line> lines_;
    int horizontalSpacing_ = 12;
    int verticalSpacing_ = 3;
    mutable bool stacked_ = false;
};

} // namespace kestrin
