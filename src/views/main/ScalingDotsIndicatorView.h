#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace kestrin {

// Three pulsing dots over the loading text, shown while capture starts. Each
// dot's scale and opacity run 0.8 -> 0.3 -> 0.8 (ease in and out, 0.5 s each
// way), the dots one after the other; before it is on screen a dot shows
// nothing. Main thread.
class ScalingDotsIndicatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int count = 3;
    // The width the dots span, centred in the view.
    static constexpr int rowWidth = 80;

    explicit ScalingDotsIndicatorView(int inset, QWidget* parent = nullptr);

    int inset() const { return inset_; }
    // Diameter of each dot for the row's width.
    static double diameter(double width, int inset, int count = ScalingDotsIndicatorView::count);
    // Horizontal centres of the dots from the leading edge.
    static std::vector<double> dotCentres(double width, int inset, int count = ScalingDotsIndicatorView::count);
    // The scale of a dot after the given time on screen.
    static double dotScale(int index, int count, double seconds);

    // The loading text's width, which may exceed the dots' row.
    int labelWidth() const;
    // The loading text's font, and where the text is drawn under the dots.
    QFont labelFont() const;
    QRectF labelBox() const;
    // The height of the dots' row above the label.
    double rowHeight() const;
    QSize sizeHint() const override { return {std::max(rowWidth, labelWidth()), 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int inset_;
    QTimer tick_;
    QElapsedTimer shownFor_;
};

} // namespace kestrin
