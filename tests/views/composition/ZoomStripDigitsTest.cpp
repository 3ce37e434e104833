// The zoom strip's percentage keeps its digits in equal cells, even in a face
// whose own digits differ in width.
#include "views/common/TabularDigitsLabel.h"
#include "views/composition/CompositionView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

namespace kestrin {
namespace {

// The first and last columns with ink in them.
std::pair<int, int> inkColumns(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
                break;
            }
        }
    }
    return {first, last};
}

TEST(ZoomStrip, ThePercentageDigitsHaveEqualWidthsInAnyFace) {
    // Gillius ADF's one is half as wide as its zero.
    QFont face(QStringLiteral("Gillius ADF"), 12);
    const QFontMetricsF metrics(face);
    ASSERT_LT(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('0')) * 0.8)
        << "the face with proportional digits is installed";
    struct FontGuard {
        QFont before = QApplication::font();
        ~FontGuard() { QApplication::setFont(before); }
    } guard;
    QApplication::setFont(face);
    CompositionCanvasState state;
    ZoomControl strip(state, 22);
    strip.resize(strip.sizeHint());
    strip.show();
    auto* label = strip.zoomLabel();
    ASSERT_NE(dynamic_cast<TabularDigitsLabel*>(label), nullptr);
    state.show(CanvasTransform::zoom(1.11, {0, 0}));
    ASSERT_EQ(label->text().left(3), "111");
    const auto ones = inkColumns(*label);
    const QSize onesSize = label->sizeHint();
    state.show(CanvasTransform::zoom(4, {0, 0}));
    ASSERT_EQ(label->text().left(3), "400");
    const auto fours = inkColumns(*label);
    EXPECT_EQ(label->sizeHint(), onesSize) << "the text keeps its width";
    // Centred, the percent sign stays where it was.
    EXPECT_EQ(ones.second, fours.second);
}

} // namespace
} // namespace kestrin
