// Steppers, number rows, captioned rows and the colour picker, driven by
// clicks: bounds, the mixed mark, the switch, and that showing a value or
// opening the colour panel writes nothing.
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"

#include "FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace kestrin {
namespace steppers_and_colours_test {
namespace {

using test::FormItems;
using test::itemsWithNumbers;
using test::numbers;
using test::writes;

void clickUp(MultiStepperView* view) { QTest::mouseClick(view->stepper()->upButton(), Qt::LeftButton); }
void clickDown(MultiStepperView* view) { QTest::mouseClick(view->stepper()->downButton(), Qt::LeftButton); }

TEST(MultiStepperRowTest, AClickStepsTheFirstValueIntoEverySourceWithinTheBounds) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> start;
        std::int64_t minimum, maximum, step;
        bool up;
        QString labelBefore;
        std::vector<std::int64_t> expected;
    };
    const std::vector<Case> cases{
        {"mixed, up", {3, 5}, 1, 99, 1, true, "Digits \u2014", {4, 4}},
        {"mixed, down", {3, 5}, 1, 99, 1, false, "Digits \u2014", {2, 2}},
        {"at the top, down", {3, 3}, 1, 3, 1, false, "Digits", {2, 2}},
        {"a step of ten", {20, 20}, 0, 100, 10, true, "Digits", {30, 30}},
        {"a step past the top", {95}, 0, 100, 10, true, "Digits", {100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormItems items;
        for (auto n : c.start) items.push_back(std::make_shared<test::FormItem>()), items.back()->number = n;
        MultiStepperRow row("Digits", "0", KeyboardHint::numberPad, test::numbersOf(items), c.minimum, c.maximum,
                            IntegerFormatter(c.minimum, c.maximum), c.step);
        row.show();
        EXPECT_EQ(row.label()->text(), c.labelBefore);
        EXPECT_EQ(row.field()->lineEdit()->text(), QString::number(c.start.front()));
        c.up ? clickUp(row.stepper()) : clickDown(row.stepper());
        EXPECT_EQ(numbers(items), c.expected);
        EXPECT_EQ(row.label()->text(), "Digits");
        EXPECT_EQ(row.field()->lineEdit()->text(), QString::number(c.expected.front()));
    }
}

TEST(MultiStepperRowTest, AtABoundTheStepperCannotGoFurtherAndWritesNothing) {
    auto items = itemsWithNumbers({3, 1});
    MultiStepperRow row("Digits", "0", std::nullopt, test::numbersOf(items), 1, 3, IntegerFormatter(1, 3));
    row.show();
    EXPECT_FALSE(row.stepper()->stepper()->upButton()->isEnabled());
    clickUp(row.stepper());
    EXPECT_EQ(writes(items), 0);
    EXPECT_EQ(numbers(items), (std::vector<std::int64_t>{3, 1}));
}

TEST(MultiStepperRowTest, WithoutASourceOnlyTheLabelShows) {
    FormItems none;
    MultiStepperRow row("Digits", "0", std::nullopt, test::numbersOf(none), 1, 9, IntegerFormatter(1, 9));
    row.show();
    EXPECT_TRUE(row.label()->isVisible());
    EXPECT_FALSE(row.field()->lineEdit()->isVisible());
    EXPECT_FALSE(row.stepper()->stepper()->isVisible());
}

TEST(SteppedValueTest, NeverOverflowsOrLeavesTheRange) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(steppedValue(top - 1, 5, 0, top), top);
    EXPECT_EQ(steppedValue(bottom + 1, -5, bottom, 0), bottom);
    EXPECT_EQ(steppedValue(0, -1, 0, 63999), 0);
    EXPECT_EQ(steppedValue(70000, 1, 1, 63999), 63999);
}

// One object's number, its second field value and its switch, as an editor binds them.
struct Setting {
    std::int64_t milliseconds = 5;
    std::int64_t seconds = 0;
    bool enabled = false;
    int writes = 0;
    Binding<std::int64_t> value() {
        return {[this] { return milliseconds; }, [this](std::int64_t v) { milliseconds = v, ++writes; }};
    }
    Binding<std::int64_t> second() {
        return {[this] { return seconds; }, [this](std::int64_t v) { seconds = v, ++writes; }};
    }
    Binding<bool> toggle() {
        return {[this] { return enabled; }, [this](bool v) { enabled = v, ++writes; }};
    }
};

TEST(StepperRowTest, StepsInsideTheRangeAndAShownValueIsNeverWrittenBack) {
    struct Case {
        std::int64_t start;
        bool up;
        std::int64_t expected;
        int writes;
    };
    for (const auto& c : std::vector<Case>{{5, true, 6, 1}, {999, true, 999, 0}, {1, false, 1, 0}, {2, false, 1, 1}}) {
        SCOPED_TRACE(c.start);
        Setting setting;
        setting.milliseconds = c.start;
        QWidget window;
        auto* row = new StepperRow("Identifier", "1", setting.value(), 1, 999, IntegerFormatter(1, 999), {}, &window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(row->toggle(), nullptr);
        EXPECT_TRUE(row->field()->isEnabled());
        // Focus passes through the field: no edit, no write.
        row->field()->lineEdit()->setFocus();
        QTest::keyClick(row->field()->lineEdit(), Qt::Key_Return);
        row->field()->lineEdit()->clearFocus();
        EXPECT_EQ(setting.writes, 0);
        c.up ? clickUp(row->stepper()) : clickDown(row->stepper());
        EXPECT_EQ(setting.milliseconds, c.expected);
        EXPECT_EQ(setting.writes, c.writes);
        EXPECT_EQ(row->field()->lineEdit()->text(), QString::number(c.expected));
    }
}

TEST(StepperRowTest, AStoredValueOutsideTheRangeIsShownAsItIsAndNotWrittenBack) {
    // What a spin box would clamp to 63999 and report as a change.
    for (std::int64_t stored : {70000, 0, -5}) {
        SCOPED_TRACE(stored);
        Setting setting;
        setting.milliseconds = stored;
        QWidget window;
        auto* row = new StepperRow("Universe", "1", setting.value(), 1, 63999, IntegerFormatter(1, 63999), {}, &window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(row->field()->lineEdit()->text(), QString::number(stored));
        row->field()->lineEdit()->setFocus();
        QTest::keyClick(row->field()->lineEdit(), Qt::Key_Tab);
        row->refresh();
        EXPECT_EQ(setting.milliseconds, stored);
        EXPECT_EQ(setting.writes, 0);
    }
}

// The controls of a number row stand on one line, each centred on it,
// whichever of them is the tallest.
TEST(NumberRowsTest, TheFieldStepperAndSwitchAreCentredOnOneLine) {
    const auto centre = [](const QWidget* widget) {
        return widget->mapTo(widget->window(), QPoint()).y() + widget->height() / 2.0;
    };
    auto items = itemsWithNumbers({2});
    MultiStepperRow multi("Digits", "0", std::nullopt, test::numbersOf(items), 1, 9, IntegerFormatter(1, 9));
    Setting setting;
    StepperRowOptions options;
    options.toggleValue = setting.toggle();
    StepperRow single("Identifier", "1", setting.value(), 1, 999, IntegerFormatter(1, 999), options);
    for (QWidget* row : {static_cast<QWidget*>(&multi), static_cast<QWidget*>(&single)}) {
        row->show();
        QApplication::processEvents();
    }
    const std::vector<std::pair<const char*, std::vector<const QWidget*>>> cases{
        {"multi", {multi.field()->lineEdit(), multi.stepper()->stepper()}},
        {"single", {single.field()->lineEdit(), single.stepper()->stepper(), single.toggle()}},
    };
    for (const auto& [name, controls] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NE(controls.back(), nullptr);
        EXPECT_NE(controls.front()->height(), controls[1]->height()) << "equal heights would hide the alignment";
        for (const QWidget* control : controls) EXPECT_NEAR(centre(control), centre(controls.front()), 0.5);
    }
}

TEST(StepperRowTest, TheSwitchEnablesTheFieldAndStepperWithoutChangingTheValue) {
    Setting setting;
    StepperRowOptions options;
    options.toggleValue = setting.toggle();
    StepperRow row("Identifier", "1", setting.value(), 1, 999, IntegerFormatter(1, 999), options);
    row.show();
    ASSERT_NE(row.toggle(), nullptr);
    EXPECT_FALSE(row.toggle()->isChecked());
    EXPECT_FALSE(row.field()->isEnabled());
    EXPECT_FALSE(row.stepper()->isEnabled());
    EXPECT_EQ(row.field()->lineEdit()->text(), "5");
    // The toolkit's own disabled look, not faded on top of it.
    EXPECT_DOUBLE_EQ(row.field()->drawnOpacity(), 1.0);
    EXPECT_EQ(setting.writes, 0);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(setting.enabled);
    EXPECT_TRUE(row.field()->isEnabled());
    EXPECT_TRUE(row.stepper()->isEnabled());
    EXPECT_EQ(setting.milliseconds, 5);
    EXPECT_EQ(setting.writes, 1);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_FALSE(row.field()->isEnabled());
    EXPECT_DOUBLE_EQ(row.field()->drawnOpacity(), 1.0);
}

TEST(StepperRowTest, ASecondBindingTakesTheFieldWhileTheStepperMovesTheValue) {
    Setting setting;
    setting.milliseconds = 2000;
    setting.seconds = 2;
    StepperRowOptions options;
    options.textFieldValue = setting.second();
    options.step = 1000;
    QWidget window;
    auto* row = new StepperRow("Time", "s", setting.value(), 1000, 10000, IntegerFormatter(1, 10), options, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(row->field()->lineEdit()->text(), "2");
    row->field()->lineEdit()->setFocus();
    QTest::keyClick(row->field()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(row->field()->lineEdit(), "7");
    QTest::keyClick(row->field()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(setting.seconds, 7);
    EXPECT_EQ(setting.milliseconds, 2000);
    clickUp(row->stepper());
    EXPECT_EQ(setting.milliseconds, 3000);
    EXPECT_EQ(setting.seconds, 7);
}

TEST(CaptionedRowTest, TheCaptionShowsOnlyWhenGivenAndTurnsRedWhenInvalid) {
    const auto caption = LocalizedStringResource{"FORMS_TEST_CAPTION", "Used by the OSC actions.", {}};
    CaptionedRow bare("Name", std::nullopt, false, new QLineEdit);
    bare.show();
    EXPECT_FALSE(bare.captionLabel()->isVisible());

    CaptionedRow row("Name", caption, true, new QLineEdit);
    row.show();
    ASSERT_TRUE(row.captionLabel()->isVisible());
    EXPECT_EQ(row.captionLabel()->text(), "Used by the OSC actions.");
    EXPECT_EQ(row.label()->text(), "Name");
    const QColor valid = row.captionLabel()->palette().color(QPalette::WindowText);
    row.setValid(false);
    const QColor invalid = row.captionLabel()->palette().color(QPalette::WindowText);
    EXPECT_NE(valid, invalid);
    EXPECT_GT(invalid.red(), 180);
    EXPECT_LT(invalid.green(), 80);
    // A control's own label gives way to the row's.
    auto* picker = new MultiColorPicker("Text colour", MultiBinding<StoredColor>(), false);
    CaptionedRow colour("Colour", std::nullopt, true, picker);
    colour.show();
    EXPECT_FALSE(picker->titleLabel()->isVisible());
    MultiColorPicker alone("Text colour", MultiBinding<StoredColor>(), false);
    alone.show();
    EXPECT_TRUE(alone.titleLabel()->isVisible());
    // Only a captioned row hides them: in a plain labelled row, or nested
    // in its content, each control keeps its own label.
    auto* wells = new QWidget;
    auto* line = new QHBoxLayout(wells);
    auto* text = new MultiColorPicker("Text", MultiBinding<StoredColor>(), false);
    auto* background = new MultiColorPicker("Background", MultiBinding<StoredColor>(), false);
    line->addWidget(text);
    line->addWidget(background);
    AdaptiveLabeledContent both("Colours", wells);
    both.show();
    EXPECT_TRUE(text->titleLabel()->isVisible());
    EXPECT_TRUE(background->titleLabel()->isVisible());
    auto* single = new MultiColorPicker("Text", MultiBinding<StoredColor>(), false);
    AdaptiveLabeledContent one("Colour", single);
    one.show();
    EXPECT_TRUE(single->titleLabel()->isVisible());
    // A title from outside is shown as it is.
    CaptionedRow html("<b>Desk</b>", caption, true, new QLineEdit);
    EXPECT_EQ(html.label()->textFormat(), Qt::PlainText);
}

TEST(FormRowTest, TheLabelStaysBesideTheContentAndWrapsWhereBothDoNotFitSideBySide) {
    const auto caption = LocalizedStringResource{"FORMS_TEST_CAPTION", "Used by the OSC actions.", {}};
    auto* field = new QLineEdit;
    field->setMinimumWidth(150);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new CaptionedRow("Multicast group", caption, true, field);
    column->addWidget(row);
    column->addStretch(1);
    host.show();
    // At its narrowest: the label's longest word, a narrowed gap and the field.
    EXPECT_EQ(row->minimumSizeHint().width(), row->label()->minimumSizeHint().width() + 6 + 150);
    struct Case {
        const char* name;
        int width;
        Qt::LayoutDirection direction;
        bool wrapped;
    };
    const std::vector<Case> cases{
        {"wide", 400, Qt::LeftToRight, false},
        {"narrow", 240, Qt::LeftToRight, true},
        {"wide, right to left", 400, Qt::RightToLeft, false},
        {"narrow, right to left", 240, Qt::RightToLeft, true},
    };
    const int oneLine = row->label()->fontMetrics().height();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.setLayoutDirection(c.direction);
        host.resize(c.width, 300);
        QApplication::processEvents();
        const QRect label = row->label()->geometry();
        const QRect content = field->geometry();
        const QRect under = row->captionLabel()->geometry();
        EXPECT_GE(content.left(), 0);
        EXPECT_LE(content.right(), row->width() - 1) << "the field is never cut";
        EXPECT_GE(content.width(), 150);
        EXPECT_LE(label.top(), content.bottom()) << "the label never goes above the content";
        if (c.direction == Qt::LeftToRight) {
            EXPECT_GT(content.left(), label.right());
        } else {
            EXPECT_LT(content.right(), label.left());
        }
        EXPECT_EQ(label.width() < row->naturalLabelWidth(), c.wrapped);
        EXPECT_EQ(label.height() > oneLine + 1, c.wrapped) << "a squeezed label goes on over another line";
        EXPECT_GT(under.top(), content.bottom()) << "the caption stays under the content";
        EXPECT_EQ(under.width(), row->width()) << "across the row";
    }
}

FormItems itemsWithColours(std::initializer_list<StoredColor> colours) {
    FormItems items;
    for (const auto& colour : colours) {
        items.push_back(std::make_shared<test::FormItem>());
        items.back()->color = colour;
    }
    return items;
}

const StoredColor red{1, 0, 0, 1};
const StoredColor blue{0, 0, 1, 1};

TEST(MultiColorPickerTest, ShowsTheFirstColourAndOpeningThePanelWritesNothing) {
    // Components QColor's 16-bit channels cannot hold exactly.
    const StoredColor exact{0.123456789, 0.987654321, 0.5000001, 0.3333333};
    auto items = itemsWithColours({exact, blue});
    MultiColorPicker picker("Text colour", test::coloursOf(items), true);
    picker.show();
    EXPECT_EQ(picker.shownColor(), exact);
    QTest::mouseClick(picker.well(), Qt::LeftButton);
    ASSERT_NE(picker.panel(), nullptr);
    EXPECT_TRUE(picker.panel()->isVisible());
    picker.refresh();
    picker.panel()->close();
    EXPECT_EQ(writes(items), 0);
    EXPECT_EQ(items[0]->color, exact);
    EXPECT_EQ(items[1]->color, blue);
}

TEST(MultiColorPickerTest, APickedColourGoesToEverySource) {
    struct Case {
        const char* name;
        bool supportsOpacity;
        QColor picked;
        StoredColor expected;
    };
    const std::vector<Case> cases{
        {"opaque", false, QColor(0, 255, 0, 128), {0, 1, 0, 1}},
        {"with opacity", true, QColor(0, 255, 0, 51), {0, 1, 0, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = itemsWithColours({red, blue});
        MultiColorPicker picker("Text colour", test::coloursOf(items), c.supportsOpacity);
        picker.show();
        EXPECT_EQ(picker.shownColor(), red);
        QTest::mouseClick(picker.well(), Qt::LeftButton);
        ASSERT_NE(picker.panel(), nullptr);
        EXPECT_EQ(picker.panel()->testOption(QColorDialog::ShowAlphaChannel), c.supportsOpacity);
        // What the panel reports when the operator picks a colour in it.
        picker.panel()->setCurrentColor(c.picked);
        for (const auto& item : items) {
            EXPECT_DOUBLE_EQ(item->color.red, c.expected.red);
            EXPECT_DOUBLE_EQ(item->color.green, c.expected.green);
            EXPECT_DOUBLE_EQ(item->color.blue, c.expected.blue);
            EXPECT_NEAR(item->color.opacity, c.expected.opacity, 1e-6);
        }
        picker.panel()->close();
    }
}

TEST(MultiColorPickerTest, WithoutASourceItShowsWhiteAndWritesNowhereAndFadesWhenDisabled) {
    FormItems none;
    QWidget container;
    auto* picker = new MultiColorPicker("Background", test::coloursOf(none), false, &container);
    container.show();
    EXPECT_EQ(picker->shownColor(), (StoredColor{1, 1, 1, 1}));
    QTest::mouseClick(picker->well(), Qt::LeftButton);
    ASSERT_NE(picker->panel(), nullptr);
    picker->panel()->setCurrentColor(Qt::green);
    picker->panel()->close();
    container.setEnabled(false);
    EXPECT_DOUBLE_EQ(picker->drawnOpacity(), 0.4);
}

} // namespace
} // namespace steppers_and_colours_test
} // namespace kestrin
