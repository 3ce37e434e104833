// The audio delay correction over the per-computer settings: typed values,
// the slider, the reset, refusals, and outside changes shown without being
// written back.
#include "models/device/DeviceSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/audio/AudioDelayCorrection.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace kestrin {
namespace {

// The settings' debounced save lands in a support root emptied around each case.
class AudioDelayCorrectionTest : public test::SupportRootTest {};

TEST_F(AudioDelayCorrectionTest, TypedValuesInRangeAreStoredAndOthersChangeNothing) {
    DeviceSettings settings;
    AudioDelayCorrection delay(settings);
    delay.show();
    struct Case {
        QString typed;
        double stored;
        QString shown;
    };
    const Case cases[] = {{QStringLiteral("0.25"), 0.25, QStringLiteral("0.25")},
                          {QStringLiteral("1.0"), 1.0, QStringLiteral("1")},
                          {QStringLiteral("5"), 1.0, QStringLiteral("1")},
                          {QStringLiteral("delay"), 1.0, QStringLiteral("1")},
                          {QStringLiteral("nan"), 1.0, QStringLiteral("1")},
                          // Beyond three seconds, though it rounds to 3.000.
                          {QStringLiteral("3.0004"), 1.0, QStringLiteral("1")},
                          {QStringLiteral("-0.0405"), -0.041, QStringLiteral("-0.041")},
                          {QStringLiteral("-3"), -3, QStringLiteral("-3")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        delay.field()->setFocus();
        delay.field()->selectAll();
        QTest::keyClicks(delay.field(), c.typed);
        QTest::keyClick(delay.field(), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(settings.audioOffset(), c.stored);
        EXPECT_EQ(delay.field()->text(), c.shown);
        EXPECT_EQ(delay.slider()->value(), AudioDelayCorrection::sliderPosition(c.stored));
    }
    EXPECT_EQ(delay.advisory()->text(), settings.audioOffsetAdvisory().resolved());
    EXPECT_NE(delay.advisory()->text(), LocalizedStringResource::plain("AUDIO_DELAY_CORRECTION_NONE_ADVISORY").resolved());
}

TEST_F(AudioDelayCorrectionTest, TheSliderAndResetEditAndOutsideChangesAreOnlyShown) {
    DeviceSettings settings;
    AudioDelayCorrection delay(settings);
    delay.show();
    int changes = 0;
    QObject::connect(&settings, &DeviceSettings::audioOffsetChanged, [&] { ++changes; });
    delay.slider()->setValue(delay.slider()->minimum());
    EXPECT_DOUBLE_EQ(settings.audioOffset(), -3);
    EXPECT_EQ(delay.field()->text(), QStringLiteral("-3"));
    EXPECT_EQ(delay.advisory()->text(), settings.audioOffsetAdvisory().resolved());
    delay.resetButton()->click();
    EXPECT_DOUBLE_EQ(settings.audioOffset(), 0);
    EXPECT_EQ(delay.advisory()->text(),
              LocalizedStringResource::plain("AUDIO_DELAY_CORRECTION_NONE_ADVISORY").resolved());
    const int afterReset = changes;
    delay.resetButton()->click();
    EXPECT_EQ(changes, afterReset) << "a reset at 0 announces nothing";

    // Another window sets the offset: shown at once, written once.
    settings.setAudioOffset(0.04);
    EXPECT_EQ(changes, afterReset + 1);
    EXPECT_EQ(delay.field()->text(), QStringLiteral("0.04"));
    EXPECT_EQ(delay.slider()->value(), 40);
    EXPECT_DOUBLE_EQ(settings.audioOffset(), 0.04);
}

// Regular or unknown width: slider, reset and a 50-point field on one row;
// compact: the field fills the labelled row and the slider with the reset
// button moves to a row under it.
TEST_F(AudioDelayCorrectionTest, ACompactWidthPutsTheSliderUnderAFieldThatFillsItsRow) {
    DeviceSettings settings;
    AudioDelayCorrection delay(settings);
    delay.resize(600, delay.sizeHint().height());
    delay.show();
    QApplication::processEvents();
    const auto centre = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()); };
    EXPECT_EQ(delay.field()->width(), 50);
    EXPECT_NEAR(centre(delay.slider()).y(), centre(delay.field()).y(), 4);
    EXPECT_LT(centre(delay.slider()).x(), centre(delay.resetButton()).x());
    EXPECT_LT(centre(delay.resetButton()).x(), centre(delay.field()).x());

    delay.setHorizontalSizeClass(HorizontalSizeClass::compact);
    delay.resize(600, delay.sizeHint().height());
    QApplication::processEvents();
    EXPECT_GT(delay.field()->width(), 200) << "no width limit: it fills the row";
    EXPECT_GT(centre(delay.slider()).y(), centre(delay.field()).y() + 8) << "on a row of its own, under the field";
    EXPECT_NEAR(centre(delay.resetButton()).y(), centre(delay.slider()).y(), 4);
    EXPECT_LT(centre(delay.slider()).x(), centre(delay.resetButton()).x());

    delay.setHorizontalSizeClass(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(delay.field()->width(), 50);
    EXPECT_NEAR(centre(delay.slider()).y(), centre(delay.field()).y(), 4);
}

// The last inked column of each band of inked rows, top to bottom.
std::vector<int> lineEnds(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    std::vector<int> ends;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) last = x;
        if (last < 0) {
            inBand = false;
            continue;
        }
        if (!inBand) ends.push_back(last);
        ends.back() = std::max(ends.back(), last);
        inBand = true;
    }
    return ends;
}

// The advisory wraps, and its number keeps its width as it changes even in a
// face whose own digits differ in width: the lines break at the same places
// and the words after the number stay put.
TEST_F(AudioDelayCorrectionTest, TheAdvisoryWrapsWithItsDigitsInEqualCells) {
    // Gillius ADF's one is half as wide as its zero.
    const QFont face(QStringLiteral("Gillius ADF"), 12);
    const QFontMetricsF metrics(face);
    ASSERT_LT(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('2')) * 0.8)
        << "the face with proportional digits is installed";
    DeviceSettings settings;
    AudioDelayCorrection delay(settings);
    delay.setHorizontalSizeClass(HorizontalSizeClass::compact);
    QLabel* advisory = delay.advisory();
    advisory->setFont(face);
    ASSERT_TRUE(advisory->wordWrap());
    delay.show();
    // The editor at a width, the advisory as its layout lays it out.
    const auto drawn = [&](double offset, int width) {
        settings.setAudioOffset(offset);
        delay.resize(width, 400);
        QApplication::processEvents();
        return advisory->grab().toImage();
    };
    settings.setAudioOffset(1.112);
    const int oneLine = int(std::ceil(metrics.horizontalAdvance(advisory->text()))) + 8;
    const int narrowest = delay.minimumSizeHint().width();
    ASSERT_LT(narrowest, oneLine) << "the editor can be narrower than the sentence";
    std::size_t mostLines = 0;
    // Both numbers end in a 2, so a line that ends with the number ends alike.
    for (int width = narrowest; width <= oneLine + 120; width += 3) {
        SCOPED_TRACE(width);
        const QImage ones = drawn(1.112, width);
        const QImage twos = drawn(2.222, width);
        EXPECT_EQ(ones.size(), twos.size());
        const auto onesEnds = lineEnds(ones);
        EXPECT_EQ(onesEnds, lineEnds(twos));
        mostLines = std::max(mostLines, onesEnds.size());
    }
    EXPECT_GE(mostLines, 2u) << "a narrow advisory goes on over more lines";
    int wide = oneLine;
    while (drawn(1.112, wide).width() < oneLine) wide += 10;
    EXPECT_EQ(lineEnds(drawn(1.112, wide)).size(), 1u) << "as wide as the sentence, it is one line";
}

} // namespace
} // namespace kestrin
