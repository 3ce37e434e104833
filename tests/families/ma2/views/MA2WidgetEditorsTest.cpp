// The grandMA2 cue and elapsed editors over the real settings document and a
// live composition model, reached through the widgets page's registration:
// showing writes nothing, the executors picker shows and hides the executor
// and page rows (hidden for a mixed choice), the rows refuse numbers out of
// range and write every selected widget, and the previous row swaps the
// elapsed wording.
#include "families/ma2/views/MA2WidgetEditors.h"

#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"

#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace ma2_widget_editors_test {
namespace {

using namespace std::chrono_literals;
using O = WidgetMA2ObserveExecutors;

class MA2WidgetEditorsTest : public test::WidgetEditorFixture {
protected:
    static void choose(MixedPicker* picker, O observe) {
        WidgetEditorFixture::choose(picker, static_cast<int>(observe) - 1);
    }
};

TEST_F(MA2WidgetEditorsTest, ChoosingOneExecutorOnAPageShowsItsRowsHoldingTheWidgetsNumbers) {
    const auto widgets = added<MA2CueWidget>(1);
    settle();
    auto* editor = open<MA2CueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->executorsRow()->picker()->currentIndex(), 0);
    EXPECT_EQ(editor->executorsRow()->picker()->count(), 3);
    EXPECT_FALSE(editor->executorRow()->isPresent());
    EXPECT_FALSE(editor->pageRow()->isPresent());
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    choose(editor->executorsRow()->picker(), O::executorPage);
    EXPECT_EQ(widgets[0]->observeExecutors(), O::executorPage);
    ASSERT_TRUE(editor->executorRow()->isPresent());
    EXPECT_TRUE(editor->pageRow()->isPresent());
    EXPECT_EQ(editor->executorRow()->field()->lineEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->pageRow()->field()->lineEdit()->text(), QStringLiteral("1"));

    // Refused numbers write nothing and give way to the stored ones, with
    // nothing said; the bounds are taken.
    struct Typed {
        MultiStepperFieldRow* row;
        const char* text;
        std::int64_t executor;
        std::int64_t page;
    };
    const Typed typed[] = {
        {editor->executorRow(), "0", 1, 1},      {editor->executorRow(), "221", 1, 1},
        {editor->executorRow(), "3.5", 1, 1},    {editor->executorRow(), "220", 220, 1},
        {editor->pageRow(), "10001", 220, 1},    {editor->pageRow(), "10000", 220, 10000},
    };
    for (const auto& t : typed) {
        commitTyped(t.row->field()->lineEdit(), QString::fromLatin1(t.text));
        EXPECT_EQ(widgets[0]->executor(), t.executor) << t.text;
        EXPECT_EQ(widgets[0]->page(), t.page) << t.text;
        const auto shown = t.row == editor->executorRow() ? t.executor : t.page;
        EXPECT_EQ(t.row->field()->lineEdit()->text(), QString::number(shown)) << t.text;
    }
    // Each row's stepper moves by one within its range.
    QCoreApplication::processEvents();
    Stepper* executorSteps = editor->executorRow()->stepper()->stepper();
    Stepper* pageSteps = editor->pageRow()->stepper()->stepper();
    EXPECT_FALSE(executorSteps->upButton()->isEnabled());
    EXPECT_FALSE(pageSteps->upButton()->isEnabled());
    QTest::mouseClick(executorSteps->downButton(), Qt::LeftButton);
    QTest::mouseClick(pageSteps->downButton(), Qt::LeftButton);
    EXPECT_EQ(widgets[0]->executor(), 219);
    EXPECT_EQ(widgets[0]->page(), 9999);
    QTest::mouseClick(executorSteps->upButton(), Qt::LeftButton);
    choose(editor->executorsRow()->picker(), O::master);
    EXPECT_FALSE(editor->executorRow()->isPresent());
    EXPECT_EQ(widgets[0]->executor(), 220) << "hidden, the numbers stay";
}

TEST_F(MA2WidgetEditorsTest, AMixedChoiceHidesTheRowsAndOneEditReachesEveryWidget) {
    auto widgets = added<MA2CueWidget>(2);
    widgets[1]->setObserveExecutors(O::executorPage);
    settle();
    auto* editor = open<MA2CueWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString label = localized("WIDGET_MA2_EXECUTORS_LABEL");
    EXPECT_EQ(editor->executorsRow()->label()->text(), label + mixedMark());
    EXPECT_TRUE(editor->executorsRow()->picker()->showsMixed());
    EXPECT_FALSE(editor->executorRow()->isPresent());
    choose(editor->executorsRow()->picker(), O::executorPage);
    EXPECT_EQ(widgets[0]->observeExecutors(), O::executorPage);
    EXPECT_TRUE(editor->executorRow()->isPresent());

    // Executors 1 and 5: marked, the mixed prompt; one value sets both.
    widgets[1]->setExecutor(5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::spinUntil([&] {
        return editor->executorRow()->label()->text() == localized("WIDGET_MA2_EXECUTOR_LABEL") + mixedMark();
    }));
    EXPECT_EQ(editor->executorRow()->field()->lineEdit()->placeholderText(), mixedPlaceholder());
    commitTyped(editor->executorRow()->field()->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(widgets[0]->executor(), 2);
    EXPECT_EQ(widgets[1]->executor(), 2);
}

TEST_F(MA2WidgetEditorsTest, ThePreviousRowSwapsTheWordingOfTheStyleRows) {
    auto widgets = added<MA2ElapsedWidget>(1);
    settle();
    auto* editor = open<MA2ElapsedWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const QString elapsed = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_EQ(picker->count(), 7);
    EXPECT_TRUE(picker->itemText(0).startsWith(localized("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_TITLE")));
    EXPECT_TRUE(picker->itemText(0).contains(elapsed + ": "));
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(widgets[0]->previous());
    EXPECT_TRUE(test::spinUntil([&] { return picker->itemText(3).contains(previous + ": "); }));
    EXPECT_EQ(widgets[0]->encode().at("styleCustomStyleComponents").front(), 53);
    EXPECT_TRUE(editor->executorsRow()->isPresent());
}

} // namespace
} // namespace ma2_widget_editors_test
} // namespace kestrin
