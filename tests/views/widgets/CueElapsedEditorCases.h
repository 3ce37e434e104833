// The cases of a family's cue and elapsed widget editors that follow the
// plain pattern (style, custom style, custom label; the elapsed one also
// previous), run by each family over its own kinds: the cue editor offers
// every style as its subtitle without writing and shows the custom style
// only while every selected widget is custom; the elapsed editor's previous
// row sets every selected widget and swaps the wording and the custom titles.
#pragma once

#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"
#include "views/widgets/common/WidgetCustomStyleView.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace kestrin::test {
namespace {

// A family's two kinds and their editors.
template <class CueW, class CueE, class ElapsedW, class ElapsedE>
struct CueElapsedEditors {
    using CueWidget = CueW;
    using CueEditor = CueE;
    using ElapsedWidget = ElapsedW;
    using ElapsedEditor = ElapsedE;
};

template <class Family>
class CueElapsedEditorTest : public WidgetEditorFixture {};
TYPED_TEST_SUITE_P(CueElapsedEditorTest);

TYPED_TEST_P(CueElapsedEditorTest, TheCueEditorOffersEveryStyleAsItsSubtitleWithoutWriting) {
    using W = typename TypeParam::CueWidget;
    const auto widgets = this->template added<W>(2);
    widgets[1]->setStyle(W::Style::custom);
    this->settle();
    auto* editor = this->template open<typename TypeParam::CueEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const auto& styles = W::allStyles();
    ASSERT_EQ(picker->count(), int(styles.size()));
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(picker->itemText(int(i)), W::subtitle(styles[i])) << i;
    EXPECT_EQ(styles.back(), W::Style::custom);
    ASSERT_TRUE(editor->customLabelRow());
    EXPECT_EQ(editor->customStyleView(), nullptr) << "one widget is not custom";
    spinFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(this->device.needsSave()) << "showing writes nothing";

    this->choose(picker, int(styles.size()) - 1);
    EXPECT_EQ(widgets[0]->style(), W::Style::custom);
    EXPECT_TRUE(spinUntil([&] { return editor->customStyleView() && editor->customStyleView()->isVisible(); }));
    this->commitTyped(editor->customLabelRow()->field()->lineEdit(), QStringLiteral("Deck"));
    EXPECT_EQ(widgets[0]->customLabel(), QStringLiteral("Deck"));
    EXPECT_EQ(widgets[1]->customLabel(), QStringLiteral("Deck"));
}

TYPED_TEST_P(CueElapsedEditorTest, ThePreviousRowSwapsTheWordingAndTheCustomTitlesOfEveryWidget) {
    using W = typename TypeParam::ElapsedWidget;
    auto widgets = this->template added<W>(2);
    widgets[1]->setPrevious(true);
    this->settle();
    auto* editor = this->template open<typename TypeParam::ElapsedEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* picker = editor->stylePicker();
    const QString elapsed = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    ASSERT_EQ(picker->count(), 4);
    // The first widget decides the wording.
    EXPECT_EQ(picker->itemText(0), elapsed + ": " + localized("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"));
    EXPECT_EQ(picker->itemText(3), localized("WIDGET_COMMON_STYLE_CUSTOM"));
    ASSERT_TRUE(editor->previousRow());
    EXPECT_TRUE(editor->previousRow()->label()->text().endsWith(mixedMark()));

    const auto& d = W::description();
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(widgets[0]->previous());
    EXPECT_TRUE(widgets[1]->previous());
    EXPECT_TRUE(spinUntil([&] { return picker->itemText(0).startsWith(previous + ": "); }));
    EXPECT_EQ(widgets[0]->encode().at("styleCustomStyleComponents").front(), d.previousTitlePiece);
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(widgets[1]->previous());
    EXPECT_EQ(widgets[1]->encode().at("styleCustomStyleComponents").front(), d.elapsedTitlePiece);
}

REGISTER_TYPED_TEST_SUITE_P(CueElapsedEditorTest, TheCueEditorOffersEveryStyleAsItsSubtitleWithoutWriting,
                            ThePreviousRowSwapsTheWordingAndTheCustomTitlesOfEveryWidget);

} // namespace
} // namespace kestrin::test
