// The shapes the record and snapshot controls share: their sizes, where a
// click counts, and that the toolbar title keeps its least width.
#include "views/common/SymbolButton.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

namespace kestrin {
namespace {

// A minimal button that fills its symbol's box and notes each box it is given, so the tests can
// see whether, where and how often the base class asks for the symbol. The list is mutable because
// drawSymbol is const.
class DotButton : public SymbolButton {
public:
    DotButton(Shape shape, QString title, int minimumWidth = 0)
        : SymbolButton(shape, nullptr), title_(std::move(title)), minimumWidth_(minimumWidth) {}
    mutable std::vector<QRectF> drawnBoxes;

protected:
    void drawSymbol(QPainter& painter, const QRectF& box, const QColor& color) const override {
        drawnBoxes.push_back(box);
        painter.fillRect(box, color);
    }
    QString title() const override { return title_; }
    int titleMinimumWidth() const override { return minimumWidth_; }

private:
    QString title_;
    int minimumWidth_;
};

// The point (1, 1) lies in the widget's rectangle but outside a circle drawn in it: in the 60 by
// 60 overlay it is about 41 from the centre, against a radius of 30. Round shapes therefore count
// only the centre click, 1 in all, and the toolbar counts both.
TEST(SymbolButtonTest, RoundShapesTakeClicksInsideTheirCircleOnly) {
    struct Case {
        SymbolButton::Shape shape;
        bool cornerClicks;
    };
    const Case cases[] = {
        {SymbolButton::Shape::overlay, false},
        {SymbolButton::Shape::preview, false},
        {SymbolButton::Shape::toolbar, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        DotButton button(c.shape, QStringLiteral("Record"));
        button.resize(button.sizeHint());
        button.show();
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(clicks, c.cornerClicks ? 1 : 0);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_EQ(clicks, c.cornerClicks ? 2 : 1);
    }
}

TEST(SymbolButtonTest, SizesAndTheToolbarTitleWidth) {
    DotButton overlay(SymbolButton::Shape::overlay, {});
    EXPECT_EQ(overlay.sizeHint(), QSize(60, 60));
    EXPECT_EQ(overlay.font().pixelSize(), 24);
    // A hidden button takes no room even though it has a title.
    DotButton hidden(SymbolButton::Shape::hidden, QStringLiteral("Record"));
    EXPECT_EQ(hidden.sizeHint(), QSize(0, 0));

    DotButton shortTitle(SymbolButton::Shape::toolbar, QStringLiteral("R"), 60);
    DotButton longTitle(SymbolButton::Shape::toolbar, QString(40, QLatin1Char('W')), 60);
    const QFontMetrics metrics(shortTitle.font());
    // The width is an 8-point margin, a symbol as wide as the text is high, a gap of 6, the title
    // and another 8. "R" is narrower than 60, so the minimum counts: with a text height of 17 that
    // is 99. The forty Ws are wider and take their own width.
    EXPECT_EQ(shortTitle.sizeHint().width(), 8 + metrics.height() + 6 + 60 + 8);
    EXPECT_EQ(longTitle.sizeHint().width(),
              8 + metrics.height() + 6 + metrics.horizontalAdvance(QString(40, QLatin1Char('W'))) + 8);
}

TEST(SymbolButtonTest, AHiddenButtonDrawsNothingAndTheOthersDrawTheirSymbolInside) {
    for (const auto shape : {SymbolButton::Shape::overlay, SymbolButton::Shape::preview, SymbolButton::Shape::toolbar,
                             SymbolButton::Shape::hidden}) {
        SCOPED_TRACE(int(shape));
        DotButton button(shape, QStringLiteral("Snapshot"));
        // The hidden shape's own size is empty, and nothing would be painted at that size whatever
        // the code did. A real size makes the check mean something.
        button.resize(shape == SymbolButton::Shape::hidden ? QSize(40, 40) : button.sizeHint());
        button.grab();
        if (shape == SymbolButton::Shape::hidden) {
            EXPECT_TRUE(button.drawnBoxes.empty());
            continue;
        }
        // One grab paints the button once, so exactly one box is expected.
        ASSERT_EQ(button.drawnBoxes.size(), 1u);
        EXPECT_TRUE(QRectF(button.rect()).contains(button.drawnBoxes.front()));
        EXPECT_FALSE(button.drawnBoxes.front().isEmpty());
    }
}

} // namespace
} // namespace kestrin
