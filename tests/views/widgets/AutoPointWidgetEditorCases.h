// The cases of the tracked-point widget editors (OTP and PosiStageNet), run
// by each family over its own kind: showing writes nothing, the custom style
// always shows, a digit row takes only whole numbers from 0 to 9, a mixed
// value is marked and an edit goes into every selected widget as typed.
#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kestrin::test {
namespace {

// A family names only its editor. The widget type W is read from what the editor's proxy sources
// point at, in an unevaluated expression, so no editor is created for it. An editor used here must
// therefore offer proxy().sources with pointer-like elements.
template <class Editor>
class AutoPointWidgetEditorTest : public WidgetEditorFixture {
protected:
    using W = std::remove_cvref_t<decltype(*std::declval<Editor>().proxy().sources.front())>;

    // Picks by wording key, and hides the base's choose by index, hence the qualified call.
    // findText gives -1 for an unknown text, which is reported with the key; the assertion leaves
    // only this helper, not the test.
    static void choose(MixedPicker* picker, const char* key) {
        const int index = picker->findText(localized(key));
        ASSERT_GE(index, 0) << key;
        WidgetEditorFixture::choose(picker, index);
    }
};
// Nothing runs from this header alone: a family's source has to instantiate the suite with its
// editor.
TYPED_TEST_SUITE_P(AutoPointWidgetEditorTest);

TYPED_TEST_P(AutoPointWidgetEditorTest, ShowsOneWidgetWithItsPiecesAndWritesNothing) {
    using W = typename TestFixture::W;
    auto widgets = this->template added<W>(1);
    // Settled before the editor opens, so that a later needsSave() can only be put down to the
    // editor.
    this->settle();
    auto* editor = this->template open<TypeParam>({widgets[0]});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->styleRow()->isHidden()) << "no style to choose";
    EXPECT_NE(editor->customStyleView(), nullptr) << "the pieces are the whole text";
    ASSERT_TRUE(editor->addressRow());
    EXPECT_EQ(editor->addressRow()->field()->lineEdit()->text(), W::defaultAddress());
    const auto& rows = editor->familyRows();
    // Only the count and the two ends are fixed, address first and component labels last; the
    // order in between is not checked.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.front(), editor->addressRow());
    EXPECT_EQ(rows.back(), editor->componentLabelsRow());
    struct Labelled {
        QLabel* label;
        const char* key;
    };
    const Labelled labelled[] = {
        {editor->positionUnitsRow()->label(), "WIDGET_COMMON_TRACKER_POSITION_UNITS_LABEL"},
        {editor->positionDigitsRow()->label(), "WIDGET_COMMON_TRACKER_POSITION_DIGITS_LABEL"},
        {editor->rotationUnitsRow()->label(), "WIDGET_COMMON_TRACKER_ROTATION_UNITS_LABEL"},
        {editor->rotationDigitsRow()->label(), "WIDGET_COMMON_TRACKER_ROTATION_DIGITS_LABEL"},
    };
    for (const auto& l : labelled) EXPECT_EQ(l.label->text(), localized(l.key)) << l.key;
    EXPECT_EQ(editor->positionUnitsRow()->picker()->currentText(), localized("COMMON_UNIT_FULL_METERS"));
    EXPECT_EQ(editor->rotationUnitsRow()->picker()->currentText(), localized("COMMON_UNIT_FULL_DEGREES"));
    EXPECT_EQ(editor->positionDigitsRow()->field()->lineEdit()->text(), QStringLiteral("3"));
    // Gives a delayed write time to show up. Checked at once, the flag could still be clear.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(this->device.needsSave()) << "showing writes nothing";
}

TYPED_TEST_P(AutoPointWidgetEditorTest, TheDigitRowsTakeWholeNumbersFromZeroToNineIntoEveryWidget) {
    using W = typename TestFixture::W;
    auto widgets = this->template added<W>(2);
    this->settle();
    auto* editor = this->template open<TypeParam>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    // The two numbers are the values expected in every widget after the entry, not the change it
    // makes.
    struct Typed {
        MultiStepperFieldRow* row;
        const char* text;
        std::int64_t position;
        std::int64_t rotation;
    };
    // The entries build on each other. From the defaults 3 and 2, "10", "-1" and "ab" are refused
    // and leave 3, then "9" gives 9 and 2; "0" in the rotation row gives 9 and 0, and "2.5" leaves
    // that. A refused number is dropped, not clipped: "10" does not become 9.
    const Typed typed[] = {
        {editor->positionDigitsRow(), "10", 3, 2}, {editor->positionDigitsRow(), "-1", 3, 2},
        {editor->positionDigitsRow(), "ab", 3, 2}, {editor->positionDigitsRow(), "9", 9, 2},
        {editor->rotationDigitsRow(), "0", 9, 0},  {editor->rotationDigitsRow(), "2.5", 9, 0},
    };
    for (const auto& t : typed) {
        this->commitTyped(t.row->field()->lineEdit(), QString::fromLatin1(t.text));
        // Both counts are checked after each entry, so an edit that reaches only one widget, or
        // spills into the other row, fails.
        for (const auto& widget : widgets) {
            EXPECT_EQ(widget->positionFractionDigits(), t.position) << t.text;
            EXPECT_EQ(widget->rotationFractionDigits(), t.rotation) << t.text;
        }
    }
    // The steppers stop at the bounds.
    ASSERT_TRUE(spinUntil([&] { return editor->positionDigitsRow()->field()->lineEdit()->text() == "9"; }));
    // The position stands at 9 and the rotation at 0, so each row is at one of the two bounds.
    EXPECT_FALSE(editor->positionDigitsRow()->stepper()->stepper()->upButton()->isEnabled());
    EXPECT_FALSE(editor->rotationDigitsRow()->stepper()->stepper()->downButton()->isEnabled());
    // One step from 0 gives 1, and it has to reach both widgets just as typed text does.
    editor->rotationDigitsRow()->stepper()->stepper()->upButton()->click();
    for (const auto& widget : widgets) EXPECT_EQ(widget->rotationFractionDigits(), 1);
}

TYPED_TEST_P(AutoPointWidgetEditorTest, MarksDifferingValuesAndWritesAnEditIntoEveryWidget) {
    using W = typename TestFixture::W;
    auto widgets = this->template added<W>(2);
    // The second widget differs in address, position units and display units. Rotation units and
    // component labels stay equal, to show that only differing rows are marked.
    widgets[1]->setAddress(QStringLiteral("2"));
    widgets[1]->setPositionUnits(AutoPointPositionUnit::feet);
    widgets[1]->setDisplayUnits(false);
    this->settle();
    auto* editor = this->template open<TypeParam>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    const QString mark = mixedMark();
    EXPECT_EQ(editor->addressRow()->label()->text(), localized("WIDGET_COMMON_TRACKER_ADDRESS_LABEL") + mark);
    auto* address = editor->addressRow()->field()->lineEdit();
    // A mixed address shows no value of either widget; the placeholder stands in its place.
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_EQ(address->placeholderText(), mixedPlaceholder());
    EXPECT_EQ(editor->positionUnitsRow()->label()->text(),
              localized("WIDGET_COMMON_TRACKER_POSITION_UNITS_LABEL") + mark);
    EXPECT_EQ(editor->rotationUnitsRow()->label()->text(), localized("WIDGET_COMMON_TRACKER_ROTATION_UNITS_LABEL"))
        << "the same rotation units";
    EXPECT_TRUE(editor->displayUnitsRow()->toggle()->isMixed());
    EXPECT_FALSE(editor->componentLabelsRow()->toggle()->isMixed());

    // An address is stored as typed, trailing blank and all.
    this->commitTyped(address, QStringLiteral("7/7/7 "));
    // Inches is neither widget's current unit (metres and feet), so both have to change.
    this->choose(editor->positionUnitsRow()->picker(), "COMMON_UNIT_FULL_INCHES");
    editor->displayUnitsRow()->toggle()->click();
    QCoreApplication::processEvents();
    for (const auto& widget : widgets) {
        EXPECT_EQ(widget->address(), QStringLiteral("7/7/7 "));
        EXPECT_EQ(widget->positionUnits(), AutoPointPositionUnit::inches);
        EXPECT_EQ(widget->positionFractionDigits(), 3) << "a unit changes no digits";
    }
    // Only agreement is required here, not which value a click on a mixed toggle gives.
    EXPECT_EQ(widgets[0]->displayUnits(), widgets[1]->displayUnits());
    // The marks go once the values agree, but only after the event loop has run, hence the wait.
    EXPECT_TRUE(spinUntil([&] {
        return editor->addressRow()->label()->text() == localized("WIDGET_COMMON_TRACKER_ADDRESS_LABEL") &&
               !editor->displayUnitsRow()->toggle()->isMixed();
    }));
}

TYPED_TEST_P(AutoPointWidgetEditorTest, ThePreviewShowsThePiecesByTheirBriefLabels) {
    using W = typename TestFixture::W;
    auto widgets = this->template added<W>(1);
    this->settle();
    auto* editor = this->template open<TypeParam>({widgets[0]});
    ASSERT_TRUE(editor);
    // Both pointers are tested before the next line goes through them.
    ASSERT_TRUE(editor->customStyleView() && editor->customStyleView()->horizontal());
    auto* preview = editor->customStyleView()->horizontal()->preview();
    // Kept as the fixed text to compare with, before and after the change of units.
    const QString subtitle = widgets[0]->customStyle()->subtitle();
    EXPECT_TRUE(subtitle.contains(localized("COMMON_COMPONENT_BRIEF_SPACE"))) << subtitle.toStdString();
    EXPECT_EQ(preview->text(), subtitle) << "the pieces, not a sample value";
    // It follows the pieces, not the units.
    TestFixture::choose(editor->positionUnitsRow()->picker(), "COMMON_UNIT_FULL_FEET");
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->text(), subtitle);
    // Works on a copy of the list and hands it back whole. Erasing the first piece needs a list
    // that is not empty, which the brief label found above bears out.
    auto pieces = widgets[0]->customStyle()->components();
    pieces.erase(pieces.begin());
    widgets[0]->customStyle()->replaceComponents(pieces);
    // Compared with a freshly read subtitle, as the one kept above is now out of date. The change
    // was made on the widget, not in the editor, so the preview has to follow the model.
    EXPECT_TRUE(spinUntil([&] { return preview->text() == widgets[0]->customStyle()->subtitle(); }))
        << preview->text().toStdString();
}

// A new case must be named here too, or GoogleTest reports it as not registered.
REGISTER_TYPED_TEST_SUITE_P(AutoPointWidgetEditorTest, ShowsOneWidgetWithItsPiecesAndWritesNothing,
                            TheDigitRowsTakeWholeNumbersFromZeroToNineIntoEveryWidget,
                            MarksDifferingValuesAndWritesAnEditIntoEveryWidget,
                            ThePreviewShowsThePiecesByTheirBriefLabels);

} // namespace
} // namespace kestrin::test
