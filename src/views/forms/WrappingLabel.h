#pragma once

#include <QLabel>

namespace kestrin {

// A plain-text label that goes on over as many lines as its width needs,
// breaking anywhere a line is full (a word with no space in it too), so that
// a long unbroken text is never cut at the edge. Its text is kept as given.
// Main thread.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int flags() const;
};

} // namespace kestrin
