// The audio delay correction over the per-computer settings: typed values,
// the slider, the reset, refusals, and outside changes shown without being
// written back.
#include "models/device/DeviceSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/audio/AudioDelayCorrection.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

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

} // namespace
} // namespace kestrin
