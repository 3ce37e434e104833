// The ETC Response editors: the show-control editor has no style picker and
// always its custom style, marks differing display formats and context
// labels and writes one choice into every widget; the timecode editor shows
// its custom style only while every widget is custom.
#include "families/etcresponse/views/ETCResponseWidgetEditors.h"

#include "views/forms/FormRow.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <QLabel>

namespace kestrin {
namespace {

using Format = MIDIShowControlDataFormat;
using ETCResponseWidgetEditorsTest = test::WidgetEditorFixture;

TEST_F(ETCResponseWidgetEditorsTest, TheShowControlEditorMarksDifferingSwitchesAndSetsThemAll) {
    auto widgets = added<ETCResponseShowControlWidget>(2);
    widgets[1]->setDataFormat(Format::hex);
    widgets[1]->setContextLabels(false);
    settle();
    auto* editor = open<ETCResponseShowControlWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->styleRow()->isVisible());
    EXPECT_TRUE(editor->customStyleView());
    const QString format = localized("WIDGET_ETC_RESPONSE_DISPLAY_FORMAT_LABEL");
    const QString labels = localized("WIDGET_ETC_RESPONSE_CONTEXT_LABELS_LABEL");
    EXPECT_EQ(editor->dataFormatRow()->label()->text(), format + mixedMark());
    EXPECT_EQ(editor->contextLabelsRow()->label()->text(), labels + mixedMark());
    EXPECT_TRUE(editor->contextLabelsRow()->toggle()->isMixed());
    EXPECT_EQ(editor->dataFormatRow()->picker()->itemText(1), localized("WIDGET_ETC_RESPONSE_DISPLAY_FORMAT_HEX_LABEL"));
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    choose(editor->dataFormatRow()->picker(), 1);
    EXPECT_EQ(widgets[0]->dataFormat(), Format::hex);
    EXPECT_EQ(widgets[1]->dataFormat(), Format::hex);
    EXPECT_TRUE(test::spinUntil([&] { return editor->dataFormatRow()->label()->text() == format; }));
    QTest::mouseClick(editor->contextLabelsRow()->toggle(), Qt::LeftButton);
    EXPECT_EQ(widgets[0]->contextLabels(), widgets[1]->contextLabels());
    EXPECT_TRUE(test::spinUntil([&] { return editor->contextLabelsRow()->label()->text() == labels; }));
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }));
}

TEST_F(ETCResponseWidgetEditorsTest, TheTimecodeEditorShowsTheCustomStyleOnlyWhileEveryWidgetIsCustom) {
    auto widgets = added<ETCResponseTimecodeWidget>(2);
    for (const auto& widget : widgets) widget->setStyle(TimecodeWidgetStyle::custom);
    settle();
    auto* editor = open<ETCResponseTimecodeWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->styleRow()->isVisible());
    EXPECT_TRUE(editor->customStyleView());
    auto* picker = editor->stylePicker();
    ASSERT_EQ(picker->count(), 9);
    EXPECT_EQ(picker->itemText(0), ETCResponseTimecodeWidget::subtitle(TimecodeWidgetStyle::tc_hhmmssFF));
    EXPECT_FALSE(picker->itemText(0).contains(localized("COMMON_TIMECODE_COMPONENT_BRIEF_FREEWHEEL")));

    widgets[1]->setStyle(TimecodeWidgetStyle::tc_hhmmssFF);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() == nullptr; }));
    EXPECT_EQ(editor->styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL") + mixedMark());
    choose(picker, 8);
    EXPECT_EQ(widgets[1]->style(), TimecodeWidgetStyle::custom);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }));
}

} // namespace
} // namespace kestrin
