// The MIDI actions editor in its two layouts, over the coordinator's show:
// a labelled row per target in the regular one; a section per target, headed
// by its label, with the command, the data and the capture button each in a
// labelled row of its own in the compact one, editing the same maps.
#include "app/AppCoordinator.h"
#include "app/ui/MainInspectorPage.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsSettings.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/MIDIActionsEditor.h"
#include "views/forms/FormRow.h"

#include "support/Fixtures.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

// The texts of the labels a widget shows, its own and its children's.
QStringList shownTexts(const QWidget& widget) {
    QStringList texts;
    for (const auto* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

TEST(MIDIActionsLayoutTest, TheCompactLayoutHasASectionPerTargetWithItsControlsInLabelledRows) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    document.editActions([](ActionsSettings& a) { a.midiMaps[0].command = MSCCommand::go; });
    MIDIActionsEditor editor(document);
    editor.resize(700, 900);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const auto& maps = document.actions().midiMaps;
    ASSERT_EQ(editor.events().size(), maps.size());
    ASSERT_EQ(editor.sections().size(), 1u);
    EXPECT_EQ(editor.events()[0]->captureButton()->text(), localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_BUTTON_TITLE"));
    // Side by side: the entry shows no labels of its own but the "0x".
    EXPECT_EQ(shownTexts(*editor.events()[0]), QStringList{QStringLiteral("0x")});

    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    ASSERT_TRUE(editor.isCompact());
    ASSERT_EQ(editor.sections().size(), maps.size());
    ASSERT_EQ(editor.events().size(), maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shownTexts(*editor.sections()[i]).contains(localized(labelKey(maps[i].target))));
        const QStringList rows = shownTexts(*editor.events()[i]);
        for (const char* key : {"ACTIONS_COMMON_MIDI_LIST_COMMAND_LABEL", "ACTIONS_COMMON_MIDI_LIST_DATA_LABEL",
                                "ACTIONS_COMMON_MIDI_LIST_CAPTURE_LABEL"})
            EXPECT_TRUE(rows.contains(localized(key))) << key;
    }
    auto& first = *editor.events()[0];
    EXPECT_EQ(first.captureButton()->text(), localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_START_BUTTON_TITLE"));
    EXPECT_LE(first.dataField()->maximumWidth(), 160);
    // The compact controls edit the same maps: typed data, then a capture.
    first.dataField()->setFocus();
    QTest::keyClicks(first.dataField(), QStringLiteral("01 02"));
    EXPECT_EQ(document.actions().midiMaps[0].dataString, QStringLiteral("01 02"));
    QTest::mouseClick(first.captureButton(), Qt::LeftButton);
    EXPECT_TRUE(document.actions().midiMaps[0].capturing);
    EXPECT_EQ(first.captureButton()->text(), localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_STOP_BUTTON_TITLE"));
    EXPECT_FALSE(first.commandPicker()->isEnabled());
    // A target whose command is none keeps its data and capture locked.
    EXPECT_FALSE(editor.events()[1]->dataField()->isEnabled());
    EXPECT_FALSE(editor.events()[1]->captureButton()->isEnabled());
    QTest::mouseClick(first.captureButton(), Qt::LeftButton);
    EXPECT_FALSE(document.actions().midiMaps[0].capturing);
    EXPECT_EQ(first.dataField()->text(), QStringLiteral("01 02"));

    editor.setHorizontalSizeClass(std::nullopt);
    EXPECT_EQ(editor.sections().size(), 1u);
    EXPECT_EQ(editor.events()[0]->dataField()->text(), QStringLiteral("01 02"));
}

// The button's title is never cut: at an ordinary width the row gives way
// elsewhere, in either layout and with either title.
TEST(MIDIActionsLayoutTest, TheCaptureButtonShowsItsWholeTitleAtOrdinaryWidths) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    document.editActions([](ActionsSettings& a) {
        for (auto& map : a.midiMaps) map.command = MSCCommand::go;
    });
    const auto needs = [](const QString& title) {
        QPushButton probe(title);
        return probe.sizeHint().width();
    };
    for (const auto sizeClass : {std::optional<HorizontalSizeClass>(), std::optional(HorizontalSizeClass::compact)}) {
        for (const int width : {520, 700}) {
            SCOPED_TRACE(width);
            MIDIActionsEditor editor(document);
            editor.setHorizontalSizeClass(sizeClass);
            editor.resize(width, 900);
            editor.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
            for (int capturing = 0; capturing < 2; ++capturing) {
                document.editActions([&](ActionsSettings& a) {
                    for (auto& map : a.midiMaps) map.capturing = capturing == 1;
                });
                QCoreApplication::processEvents();
                for (const auto* event : editor.events()) {
                    const auto* button = event->captureButton();
                    EXPECT_GE(button->width(), needs(button->text())) << button->text().toStdString();
                    EXPECT_GE(button->width(), 60);
                }
            }
            document.editActions([](ActionsSettings& a) {
                for (auto& map : a.midiMaps) map.capturing = false;
            });
        }
    }
}

// The compact data field is as wide as its row allows, up to 160: at an
// ordinary width it takes all 160, in a narrow one what is left.
TEST(MIDIActionsLayoutTest, TheCompactDataFieldTakesItsRowUpTo160) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    document.editActions([](ActionsSettings& a) { a.midiMaps[0].command = MSCCommand::go; });
    MIDIActionsEditor editor(document);
    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    editor.resize(700, 900);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QCoreApplication::processEvents();
    QLineEdit* field = editor.events()[0]->dataField();
    EXPECT_EQ(field->width(), 160);
    // The "0x" stays just before it.
    QLabel* prefix = nullptr;
    for (auto* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("0x")) prefix = label;
    ASSERT_NE(prefix, nullptr);
    EXPECT_LE(field->x() - (prefix->x() + prefix->width()), 2);
}

} // namespace
} // namespace kestrin
