#include "views/common/StyleMetrics.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kestrin::StyleMetrics {

int spacing(const QWidget& widget, Qt::Orientation orientation) {
    QStyle* style = widget.style();
    const int metric = style->pixelMetric(
        orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing : QStyle::PM_LayoutVerticalSpacing, nullptr,
        &widget);
    if (metric >= 0) return metric;
    // Styles that space by the kinds of controls answer here instead.
    return std::max(0, style->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, orientation, nullptr,
                                            &widget));
}

QMargins margins(const QWidget& widget) {
    QStyle* style = widget.style();
    return {style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &widget),
            style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &widget),
            style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &widget),
            style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &widget)};
}

} // namespace kestrin::StyleMetrics
