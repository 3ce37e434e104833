// The sizing section over a real composition of a show document: nothing
// reaches the composition before Apply, a size outside the limits is shown
// red and never stored, the scale follows the applied size,
// and Apply scales or anchors the widgets and saves.
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionScaleDirection.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionResolutionView.h"
#include "views/forms/FormRow.h"
#include "views/forms/Stepper.h"
#include "views/main/ResolutionContainer.h"

#include "support/AccentPixels.h"
#include "support/Fixtures.h"
#include "support/SymbolImages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Drives the sizing view against compositions held by a PortableSettings document and compares
// what the view shows with what the composition stores. Most tests add a composition, build the
// view on it with make and press the main button to start editing. They then change the preset,
// the fields, the scale or the anchor and press the same button again to apply. That button both
// opens and closes an edit, so the number and order of presses decide which state a check sees.
// Cancelling or switching to another composition ends an edit without storing it.
class CompositionResolutionViewTest : public ::testing::Test {
protected:
    void SetUp() override { document.setSaveHandler([this] { ++saves; }); }

    // addComposition hands back an id, which composition() turns into the shared object the tests
    // keep, so they read the same instance the view edits.
    std::shared_ptr<Composition> add(int width, int height) {
        return document.composition(document.addComposition(Resolution(width, height)));
    }
    // setFocus only takes effect in an active window, so both waits have to succeed before a test
    // types or presses keys. The ASSERT macros need a void function and return from this helper
    // only.
    void make(Composition& composition) {
        view = std::make_unique<CompositionResolutionView>(composition, &document);
        view->resize(420, 360);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        // With everything selected, the first typed character replaces the old text instead of
        // being inserted into it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is emitted by hand after the row is set. The rows are found by the preset's integer value,
    // not by their text.
    void choose(ResolutionPreset preset) {
        auto* picker = view->presetPicker();
        const int row = picker->findData(static_cast<int>(preset));
        picker->setCurrentIndex(row);
        Q_EMIT picker->activated(row);
    }
    // Where a person clicks a check box: on its mark.
    static void clickBox(QAbstractButton* button) {
        auto* box = qobject_cast<QCheckBox*>(button);
        if (!box) return QTest::mouseClick(button, Qt::LeftButton);
        QStyleOptionButton option;
        // The indicator's place depends on the style, the widget's rectangle and the layout
        // direction. initFrom copies the last two into the option before the style is asked.
        option.initFrom(box);
        QTest::mouseClick(box, Qt::LeftButton, {},
                          box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
    }
    // Reads the Text role of the field's palette, not its pixels, and wants exactly this colour.
    // Marking a bad size by other means, such as a style sheet, would fail these tests.
    bool red(QLineEdit* field) const { return field->palette().color(QPalette::Text) == QColor(220, 38, 38); }

    // Declared before the view and therefore destroyed after it, since the view is given a pointer
    // to this document.
    PortableSettings document;
    int saves = 0;
    std::unique_ptr<CompositionResolutionView> view;
};

// A composition added at 1920 by 1080 starts on the hd1080p preset, so entering edit mode enables
// the picker but leaves the size fields locked until custom is chosen.
TEST_F(CompositionResolutionViewTest, EditChoosesAPresetWhoseSizeFillsTheFieldsAndCustomUnlocksThem) {
    const auto composition = add(1920, 1080);
    make(*composition);
    EXPECT_FALSE(view->presetPicker()->isEnabled());
    EXPECT_FALSE(view->widthField()->isEnabled());
    // isVisibleTo asks whether the row itself is hidden inside the view, whatever the state of the
    // window around it.
    EXPECT_FALSE(view->scaleRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->cancelButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->mainButton()->text(), localized("COMPOSITION_SIZING_EDIT_BUTTON_TITLE"));

    QTest::mouseClick(view->mainButton(), Qt::LeftButton);
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(view->presetPicker()->isEnabled());
    EXPECT_FALSE(view->widthField()->isEnabled()) << "a preset fixes the size";
    EXPECT_TRUE(view->scaleRow()->isVisibleTo(view.get()));
    EXPECT_EQ(view->mainButton()->text(), localized("COMPOSITION_SIZING_APPLY_BUTTON_TITLE"));

    choose(ResolutionPreset::hd4k);
    EXPECT_EQ(view->width(), 3840);
    EXPECT_EQ(view->height(), 2160);
    EXPECT_EQ(view->widthField()->text(), CompositionResolutionView::numberText(3840));
    // Switching to custom keeps the 3840 by 2160 that the preset filled in and only unlocks the
    // fields.
    choose(ResolutionPreset::custom);
    EXPECT_EQ(view->width(), 3840);
    EXPECT_TRUE(view->widthField()->isEnabled());
    EXPECT_TRUE(view->heightField()->isEnabled());
    EXPECT_EQ(composition->width(), 1920) << "nothing reaches the composition before Apply";
}

// Both sides accept 240 to 12288 inclusive, so the cases sit on the limits and one step outside
// them: 12288 and 240 pass, 12289 and 239 fail. The size is judged as a pair, and both fields turn
// red even when only one side is out of range, as with 239 by 1000.
TEST_F(CompositionResolutionViewTest, SizesOutsideTheLimitsShowRedAndAreNeverStored) {
    const auto composition = add(1000, 500);
    // The custom preset is what leaves the fields open for typing as soon as editing starts.
    ASSERT_EQ(composition->resolutionPreset(), ResolutionPreset::custom);
    make(*composition);
    view->pressMain();
    struct Case {
        QString width, height;
        bool valid;
    };
    const std::vector<Case> cases{
        {"12288", "240", true}, {"12289", "240", false}, {"239", "1000", false}, {"1000", "12289", false},
        {"16384", "9216", false}, {"abc", "1000", false}, {"", "1000", false},   {"240", "12288", true},
    };
    // Between the two type calls the fields hold the new width with the previous height, so the
    // checks wait until both have been typed.
    for (const auto& c : cases) {
        type(view->widthField(), c.width);
        type(view->heightField(), c.height);
        EXPECT_EQ(view->isValidSize(), c.valid) << c.width.toStdString() << " x " << c.height.toStdString();
        EXPECT_EQ(red(view->widthField()), !c.valid);
        EXPECT_EQ(red(view->heightField()), !c.valid);
    }

    // Apply with 239: nothing stored, edit mode left, the field still shows it.
    type(view->widthField(), "239");
    type(view->heightField(), "500");
    view->pressMain();
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(composition->width(), 1000);
    EXPECT_EQ(composition->height(), 500);
    EXPECT_EQ(view->widthField()->text(), "239");
    EXPECT_TRUE(red(view->widthField()));
    // The next reset shows the composition again.
    view->pressMain();
    view->cancel();
    EXPECT_EQ(view->width(), 1000);
    EXPECT_TRUE(view->isValidSize());
    EXPECT_FALSE(red(view->widthField()));
}

TEST_F(CompositionResolutionViewTest, TheScaleRefersToTheAppliedSize) {
    const auto composition = add(1920, 1080);
    // Going to 1921 and back ends at 1920 by 1080 with the custom preset instead of hd1080p, so
    // the height can be typed over later in the test.
    ASSERT_TRUE(composition->setResolution(QSizeF(1921, 1080), ResolutionPreset::custom,
                                           CompositionScaleDirection::center, true));
    ASSERT_TRUE(composition->setResolution(QSizeF(1920, 1080), ResolutionPreset::custom,
                                           CompositionScaleDirection::center, true));
    make(*composition);
    view->pressMain();
    EXPECT_EQ(view->scaleField()->text(), CompositionResolutionView::percentText(1.0));
    // Half of the applied 1920 by 1080 is 960 by 540, and the scale field writes both into the
    // size.
    type(view->scaleField(), "50");
    EXPECT_EQ(view->width(), 960);
    EXPECT_EQ(view->height(), 540);
    EXPECT_TRUE(view->isValidScale());
    // 960 is 50 % of 1920 but 1000 is about 93 % of 1080, so no single percentage describes the
    // size. The scale goes grey like a placeholder instead of red, because 960 by 1000 is still
    // within the limits.
    type(view->heightField(), "1000");
    EXPECT_FALSE(view->isValidScale());
    EXPECT_EQ(view->scaleField()->palette().color(QPalette::Text), view->palette().color(QPalette::PlaceholderText));
    EXPECT_TRUE(view->isValidSize());

    // 0.1 % of the applied size, not of the fields: 1.92 and 1.08 round to 2 and 1.
    type(view->scaleField(), "0.1");
    // Taken from the fields' 960 by 1000, the same 0.1 % would have rounded to 1 by 1, so the 2
    // tells the two bases apart.
    EXPECT_EQ(view->width(), 2);
    EXPECT_EQ(view->height(), 1);
    // The scale may lead below the lower limit of 240; the resulting size is then shown as
    // invalid, not clamped.
    EXPECT_FALSE(view->isValidSize());
}

TEST_F(CompositionResolutionViewTest, ApplyScalesTheWidgetsResizesTheGridAndSaves) {
    const auto composition = add(1920, 1080);
    ASSERT_FALSE(composition->widgets().empty());
    const auto widget = composition->widgets().back();
    // Copied out before Apply, because the widget is the live object whose placement Apply
    // changes.
    const QPointF location = widget->placement().location();
    const QSizeF size = widget->placement().size();
    make(*composition);
    view->pressMain();
    choose(ResolutionPreset::hd4k);
    // Taken just before Apply, so saves already counted while the composition was added do not
    // satisfy the check at the end.
    const int before = saves;
    // Return applies while editing.
    view->mainButton()->setFocus();
    QTest::keyClick(view->mainButton(), Qt::Key_Return);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(composition->width(), 3840);
    EXPECT_EQ(composition->height(), 2160);
    EXPECT_EQ(composition->resolution(), Resolution(3840, 2160));
    EXPECT_EQ(composition->resolutionPreset(), ResolutionPreset::hd4k);
    EXPECT_EQ(composition->gridSize(), QSizeF(3840, 2160));
    EXPECT_EQ(composition->name(), title(ResolutionPreset::hd4k).resolved()) << "a preset's name follows the preset";
    // 3840 / 1920 and 2160 / 1080 are both 2, so position and size simply double.
    EXPECT_EQ(widget->placement().location(), location * 2);
    EXPECT_EQ(widget->placement().size(), size * 2);
    // The save may come after the key press has returned, so the test waits for the counter to
    // rise, for at most three seconds.
    EXPECT_TRUE(test::spinUntil([&] { return saves > before; }, 3000ms));
}

TEST_F(CompositionResolutionViewTest, WithoutScalingTheWidgetsKeepTheirSizeAndFollowTheAnchor) {
    const auto composition = add(1920, 1080);
    const auto widget = composition->widgets().front();
    const QPointF location = widget->placement().location();
    const QSizeF size = widget->placement().size();
    make(*composition);
    view->pressMain();
    // Scaling the widgets is on when editing starts, and the anchor chooser opens only once it is
    // switched off.
    EXPECT_FALSE(view->scaleChooser()->isEnabled()) << "scaling widgets needs no anchor";
    clickBox(view->scaleWidgetsToggle());
    EXPECT_FALSE(view->scaleWidgets());
    EXPECT_TRUE(view->scaleChooser()->isEnabled());
    // Bottom right, keypad 9: the whole change moves the widget.
    auto* corner = view->scaleChooser()->button(CompositionScaleDirection::bottomRight);
    QTest::mouseClick(corner, Qt::LeftButton, {}, corner->rect().center());
    EXPECT_EQ(view->scaleDirection(), CompositionScaleDirection::bottomRight);
    EXPECT_EQ(view->directionRow()->label()->text(),
              Texts::compositionSizingScaleDirectionLabel(title(CompositionScaleDirection::bottomRight).resolved())
                  .resolved());
    choose(ResolutionPreset::hd4k);
    view->pressMain();
    EXPECT_EQ(composition->width(), 3840);
    EXPECT_EQ(widget->placement().size(), size);
    // The composition grows by 3840 - 1920 = 1920 and 2160 - 1080 = 1080. Anchored bottom right, a
    // widget moves by that whole difference and keeps its distance to the right and bottom edges.
    EXPECT_EQ(widget->placement().location(), location + QPointF(1920, 1080));
}

// Scaling the widgets is a check box with its own label, its mark in the
// accent colour, shown only while editing.
TEST_F(CompositionResolutionViewTest, ScaleWidgetsIsAnAccentCheckBoxWithItsLabel) {
    const auto composition = add(1920, 1080);
    make(*composition);
    // Looked up by object name, so the name is part of what the view has to keep.
    auto* toggle = view->findChild<QCheckBox*>("compositionScaleWidgetsToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isVisibleTo(view.get()));
    QTest::mouseClick(view->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(toggle->isVisibleTo(view.get()));
    EXPECT_EQ(toggle->text(), localized("COMPOSITION_SIZING_SCALE_WIDGETS_LABEL"));
    EXPECT_TRUE(toggle->isChecked());
    // Counts pixels of the drawn mark in the accent colour; a handful is enough to tell a ticked
    // accent box from a plain one.
    EXPECT_GT(test::accentMarkPixels(*toggle), 4);
    // The label is the box's own, not a row title beside it.
    for (auto* label : view->findChildren<QLabel*>())
        EXPECT_NE(label->text(), toggle->text()) << label->objectName().toStdString();
    clickBox(toggle);
    EXPECT_FALSE(view->scaleWidgets());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(view->scaleChooser()->isEnabled());
}

TEST_F(CompositionResolutionViewTest, ApplyingTheOwnSizeChangesNothingAndEscapeOrAnotherCompositionDropsTheEdit) {
    const auto composition = add(1920, 1080);
    make(*composition);
    view->pressMain();
    clickBox(view->scaleWidgetsToggle());
    int changes = 0;
    // Both counters feed one number that runs through the rest of the test, so any later write to
    // the first composition's width or preset shows up too.
    QObject::connect(composition.get(), &Composition::widthChanged, [&] { ++changes; });
    QObject::connect(composition.get(), &Composition::resolutionPresetChanged, [&] { ++changes; });
    // The size and preset are still the composition's own, so applying must emit neither signal,
    // even with widget scaling switched off.
    view->pressMain();
    EXPECT_EQ(changes, 0);

    view->pressMain();
    choose(ResolutionPreset::hd720p);
    view->mainButton()->setFocus();
    // Escape drops the chosen hd720p and brings back both the size and the preset of the
    // composition.
    QTest::keyClick(view->mainButton(), Qt::Key_Escape);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(view->width(), 1920);
    EXPECT_EQ(view->resolutionPreset(), ResolutionPreset::hd1080p);

    const auto other = add(1280, 720);
    view->pressMain();
    choose(ResolutionPreset::hd4k);
    // Switching in the middle of an edit ends it and loads the other composition's 1280 by 720;
    // the pending 4K size reaches neither of them.
    view->setComposition(*other);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(view->width(), 1280);
    EXPECT_EQ(view->widthField()->text(), CompositionResolutionView::numberText(1280));
    EXPECT_EQ(composition->width(), 1920);
    EXPECT_EQ(changes, 0);

    // The section's values start from the composition it is given; a size
    // changed elsewhere does not drop what is shown or being edited here.
    view->pressMain();
    choose(ResolutionPreset::hd4k);
    ASSERT_TRUE(other->setResolution(QSizeF(1000, 800), ResolutionPreset::custom, CompositionScaleDirection::center,
                                     true));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->width(), 3840);
    EXPECT_EQ(view->resolutionPreset(), ResolutionPreset::hd4k);
}

// The anchor's dots fill its square with the style's spacing between them.
TEST(CompositionScaleChooser, TheDotsHaveTheStylesSpacing) {
    CompositionScaleView chooser(CompositionScaleDirection::center);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    const QRect topLeft = chooser.button(CompositionScaleDirection::topLeft)->geometry();
    const QRect top = chooser.button(CompositionScaleDirection::top)->geometry();
    const QRect left = chooser.button(CompositionScaleDirection::left)->geometry();
    EXPECT_EQ(topLeft.topLeft(), QPoint(0, 0));
    // QRect::right() is the last column inside the rectangle, so the gap is the next left minus
    // that minus one. Dots covering 0 to 9 and starting again at 15 would be 15 - 9 - 1 = 5 apart.
    EXPECT_EQ(top.left() - topLeft.right() - 1,
              chooser.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &chooser));
    EXPECT_EQ(left.top() - topLeft.bottom() - 1,
              chooser.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &chooser));
    EXPECT_EQ(chooser.size(), QSize(40, 40));
    // The current anchor in the application's accent colour.
    auto* centre = chooser.button(CompositionScaleDirection::center);
    const QImage dot = centre->grab().toImage();
    // The middle pixel is taken from the image's own rectangle, which stays right when the grab
    // has more than one device pixel per point.
    EXPECT_EQ(dot.pixelColor(dot.rect().center()).rgb(), ResolutionContainer::accentColor().rgb());
}

TEST_F(CompositionResolutionViewTest, TheHeaderShowsTheSizingSymbol) {
    const auto composition = add(1920, 1080);
    make(*composition);
    auto* header = view->findChild<QWidget*>("compositionSectionHeader");
    ASSERT_NE(header, nullptr);
    const auto labels = header->findChildren<QLabel*>();
    // The first label found in the header must be the one carrying the symbol, so a label placed
    // before it would break the next check.
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(test::drawsSymbol(labels.front()->pixmap(), AppSymbol::commonSizing,
                                  header->palette().color(QPalette::WindowText)));
    EXPECT_STREQ(systemName(AppSymbol::commonSizing), "square.resize");
}

TEST_F(CompositionResolutionViewTest, NumbersFollowALaterChangeOfTheLocale) {
    const auto composition = add(2000, 1000);
    make(*composition);
    // Put back whatever happens below.
    struct Restore {
        // A default constructed QLocale copies the default of that moment. The default is shared
        // by the whole process, so the destructor restores it even when a failed assertion ends
        // the test early.
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{QLocale()};
    // Setting the default locale does not tell existing widgets, so the change event is sent by
    // hand after each switch.
    QEvent change(QEvent::LocaleChange);
    // The scale is a percentage as the locale writes one: its sign, on its
    // side, with its own space or none.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::sendEvent(view.get(), &change);
    EXPECT_EQ(view->scaleField()->text(), QStringLiteral("100%"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::sendEvent(view.get(), &change);
    EXPECT_EQ(view->widthField()->text(), QStringLiteral("2.000"));
    EXPECT_EQ(view->scaleField()->text(), QStringLiteral("100\u00a0%"));
    view->pressMain();
    // The comma is the German decimal sign: 12.5 % of 2000 by 1000 is 250 by 125.
    type(view->scaleField(), "12,5");
    EXPECT_EQ(view->width(), 250);
    EXPECT_EQ(view->height(), 125);
    EXPECT_EQ(composition->width(), 2000);
}

// What the fields print must read back as the same number. Unreadable text gives NaN, which
// compares unequal even to itself, so the checks use std::isnan. A percentage may be typed without
// its sign, 12.5 giving 0.125, while a sign without digits is refused.
TEST(CompositionResolutionNumbers, FieldsReadWhatTheyShowAndRefuseTheRest) {
    EXPECT_EQ(CompositionResolutionView::parseNumber(CompositionResolutionView::numberText(12288)), 12288);
    EXPECT_TRUE(std::isnan(CompositionResolutionView::parseNumber("twelve")));
    EXPECT_TRUE(std::isnan(CompositionResolutionView::parseNumber("")));
    EXPECT_EQ(CompositionResolutionView::parsePercent(CompositionResolutionView::percentText(0.5)), 0.5);
    EXPECT_EQ(CompositionResolutionView::parsePercent("12.5"), 0.125);
    EXPECT_TRUE(std::isnan(CompositionResolutionView::parsePercent("%")));
}

} // namespace
} // namespace kestrin
