#pragma once

#include <QLayout>

#include <vector>

namespace kestrin {

// The layout of a labelled row: the label, the content beside it, and lines
// under them (a refusal under the content, a caption across the row). The
// label always stands beside the content: where the row is too narrow for
// both at their natural widths, the label gives up width and wraps over more
// lines, down to its longest word. Heights follow the width. Main thread.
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

    // The width the label takes when there is room: that of the widest label
    // of its form, so that the rows line up.
    void setLabelColumnWidth(int width);
    int labelColumnWidth() const { return labelColumnWidth_; }
    // The label's width on one line.
    int naturalLabelWidth() const;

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
    // The label's width when there is room, and the least it takes.
    int labelWidth() const;
    int narrowestLabelWidth() const;
    // The least width of the content and the lines under it.
    int contentMinimumWidth() const;
    // Between the label and the content; none beside a hidden or empty label.
    int gap() const;
    // The gap a squeezed row keeps.
    int narrowestGap() const;
    // The height of the contents at that width, placing the items when asked.
    int arrange(const QRect& area, bool place) const;

    QLayoutItem* label_ = nullptr;
    QLayoutItem* content_ = nullptr;
    std::vector<Line> lines_;
    int horizontalSpacing_ = 12;
    int verticalSpacing_ = 3;
    int labelColumnWidth_ = 0;
};

} // namespace kestrin
