// The MIDI editors: the show-control editor speaks its own keys, and the
// timecode editor hides the custom style for a mixed selection.
#include "families/midi/views/MIDIWidgetEditors.h"

#include "views/forms/FormRow.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <QLabel>

namespace kestrin {
namespace midi_widget_editors_test {
namespace {

using MIDIWidgetEditorsTest = test::WidgetEditorFixture;

TEST_F(MIDIWidgetEditorsTest, TheShowControlEditorUsesTheMIDIKeys) {
    auto widgets = added<MIDIShowControlWidget>(2);
    widgets[0]->setDataFormat(MIDIShowControlDataFormat::hex);
    settle();
    auto* editor = open<MIDIShowControlWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->styleRow()->isVisible());
    EXPECT_TRUE(editor->customStyleView());
    EXPECT_EQ(editor->dataFormatRow()->label()->text(), localized("WIDGET_MIDI_DISPLAY_FORMAT_LABEL") + mixedMark());
    EXPECT_EQ(editor->contextLabelsRow()->label()->text(), localized("WIDGET_MIDI_CONTEXT_LABELS_LABEL"));
    EXPECT_EQ(editor->dataFormatRow()->picker()->itemText(0), localized("WIDGET_MIDI_DISPLAY_FORMAT_TEXT_LABEL"));
    choose(editor->dataFormatRow()->picker(), 0);
    for (const auto& widget : widgets) EXPECT_EQ(widget->dataFormat(), MIDIShowControlDataFormat::text);
}

TEST_F(MIDIWidgetEditorsTest, AMixedTimecodeSelectionHidesTheCustomStyle) {
    auto widgets = added<MIDITimecodeWidget>(2);
    widgets[0]->setStyle(TimecodeWidgetStyle::custom);
    settle();
    auto* editor = open<MIDITimecodeWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->customStyleView());
    EXPECT_EQ(editor->styleRow()->label()->text(), localized("WIDGET_COMMON_STYLE_LABEL") + mixedMark());
    choose(editor->stylePicker(), 8);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }));
}

} // namespace
} // namespace midi_widget_editors_test
} // namespace kestrin
