// The DiGiCo connection editor (its defaults, the ports kept in range, the
// host) and the channel, info and snapshot widget editors over the real
// document: showing writes nothing, the channel rows refuse what the widget
// would and write every selected widget; and, in the running application,
// a console added in the settings window is set up in its editor.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/views/DiGiCoConnectionEditor.h"
#include "families/digico/views/DiGiCoWidgetEditors.h"
#include "models/settings/PortableSettings.h"
#include "support/AccentPixels.h"
#include "support/Fixtures.h"
#include "views/ApplicationRun.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace digico_editors_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;

// Binds the shared connection editor fixture to this family. The tests work on its connection and
// editor, and edits counts the writes that reach the document.
class DiGiCoConnectionEditorTest : public test::ConnectionEditorTest<DiGiCoConnection, DiGiCoConnectionEditor> {};

TEST_F(DiGiCoConnectionEditorTest, ShowsItsDefaultsAndKeepsBothPortsInRange) {
    open();
    EXPECT_EQ(editor->hostRow()->field()->lineEdit()->text(), QStringLiteral("192.168.2.100"));
    auto* send = editor->sendPortRow()->field()->lineEdit();
    auto* receive = editor->receivePortRow()->field()->lineEdit();
    EXPECT_EQ(send->text(), QStringLiteral("9000"));
    EXPECT_EQ(receive->text(), QStringLiteral("8000"));
    // Leaves time for delayed work, so a write that comes some time after opening is counted as
    // well.
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0) << "showing writes nothing";

    // The entries cover a number too low, one too high, a grouped number and plain text. The
    // stored 9000 must outlast each of them, whatever the field shows meanwhile.
    for (const char* refused : {"0", "65536", "9 000", "abc"}) {
        retype(send, QString::fromLatin1(refused));
        EXPECT_EQ(connection->sendPort(), 9000) << refused;
    }
    retype(send, QStringLiteral("9100"));
    EXPECT_EQ(connection->sendPort(), 9100);
    // The two ports are separate values: writing one must leave the other at its default.
    EXPECT_EQ(connection->receivePort(), 8000);
    retype(receive, QStringLiteral("8100"));
    EXPECT_EQ(connection->receivePort(), 8100);
    retype(editor->hostRow()->field()->lineEdit(), QStringLiteral("192.0.2.40"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("192.0.2.40"));
    // An edit made elsewhere shows.
    connection->setSendPort(9200);
    // Lets pending events run before the field is read, so that a queued refresh has arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(send->text(), QStringLiteral("9200"));
}

// Ports an older show stored outside 0 to 65535, which the connection reads
// as they are.
class DiGiCoStrayPortsTest : public DiGiCoConnectionEditorTest {
protected:
    // Stores one port above the range and one below it. The setters take both as given, which is
    // what lets the editor meet such values at all.
    void prepare(DiGiCoConnection& c) override {
        c.setSendPort(70000);
        c.setReceivePort(-1);
    }
};

TEST_F(DiGiCoStrayPortsTest, AStoredPortOutsideTheRangeShowsAsItIsAndIsNeverWrittenBack) {
    open();
    auto* send = editor->sendPortRow()->field()->lineEdit();
    auto* receive = editor->receivePortRow()->field()->lineEdit();
    EXPECT_EQ(send->text(), QStringLiteral("70000"));
    EXPECT_EQ(receive->text(), QStringLiteral("-1"));
    // Passing through the fields, and Return in them, edit nothing.
    for (auto* field : {send, receive}) {
        // Focus, Return and leaving by Tab are the moments at which a field may commit. Here its
        // text is a number the editor would refuse if typed, so a commit must neither write it
        // again nor pull it into range.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // A refused entry gives way to the stored port, however far out it is.
    retype(send, QStringLiteral("0"));
    // The field falls back to what the connection holds, 70000, and not to the nearest allowed
    // port or the default.
    EXPECT_EQ(send->text(), QStringLiteral("70000"));
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);
    EXPECT_EQ(connection->sendPort(), 70000);
    EXPECT_EQ(connection->receivePort(), -1);
    // A valid entry replaces the stray port of its own field only; the other port keeps its 70000.
    retype(receive, QStringLiteral("8100"));
    EXPECT_EQ(connection->receivePort(), 8100);
    EXPECT_EQ(connection->sendPort(), 70000);
}

class DiGiCoWidgetEditorsTest : public test::WidgetEditorFixture {};

TEST_F(DiGiCoWidgetEditorsTest, TheChannelRowsWriteEverySelectedWidgetWithinTheirRanges) {
    auto widgets = added<DiGiCoChannelWidget>(2);
    // The numbers now differ, 1 and 7, so the selection is mixed. A refused entry that levelled
    // them or wrote to only one widget would show.
    widgets[1]->setChannelNumber(7);
    // Settling comes before the editor opens so that the setup's own edits do not count in the
    // needsSave check below.
    settle();
    auto* editor = open<DiGiCoChannelWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
    auto* number = editor->channelNumberRow()->field()->lineEdit();
    // 0 and 1025 lie just outside the range of 1 to 1024. After each refusal both widgets must
    // still hold their own numbers.
    for (const char* refused : {"0", "1025", "x"}) {
        commitTyped(number, QString::fromLatin1(refused));
        EXPECT_EQ(widgets[0]->channelNumber(), 1) << refused;
        EXPECT_EQ(widgets[1]->channelNumber(), 7) << refused;
    }
    // One valid entry is written to both widgets and ends the mixed state.
    commitTyped(number, QStringLiteral("12"));
    EXPECT_EQ(widgets[0]->channelNumber(), 12);
    EXPECT_EQ(widgets[1]->channelNumber(), 12);
    EXPECT_EQ(number->placeholderText(), localized("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL"));
    // The fader digits: a number field with a stepper, 0 to 4.
    auto* digitsRow = editor->faderFractionDigitsRow();
    ASSERT_TRUE(digitsRow);
    EXPECT_EQ(digitsRow->label()->text(), localized("WIDGET_DIGICO_FADER_DIGITS_LABEL"));
    auto* digits = digitsRow->field()->lineEdit();
    // 5 is one above the limit, so the widget keeps the 2 it started with.
    commitTyped(digits, QStringLiteral("5"));
    EXPECT_EQ(widgets[0]->faderFractionDigits(), 2);
    commitTyped(digits, QStringLiteral("0"));
    EXPECT_EQ(widgets[1]->faderFractionDigits(), 0);
    auto* up = digitsRow->stepper()->stepper()->upButton();
    auto* down = digitsRow->stepper()->stepper()->downButton();
    // The buttons follow the value once events have run. At 0, the lower end, the down button must
    // be off.
    QCoreApplication::processEvents();
    EXPECT_FALSE(down->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(widgets[0]->faderFractionDigits(), 1);
    EXPECT_EQ(widgets[1]->faderFractionDigits(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(digits->text(), QStringLiteral("1"));
    // Starting from 1, the first three clicks reach 4 and the other two must change nothing.
    // Events run after each click so that the button's state is current before the next.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(up, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(widgets[0]->faderFractionDigits(), 4) << "the stepper stops at 4";
    EXPECT_FALSE(up->isEnabled());
    auto* bus = editor->busTypeRow()->picker();
    // findText gives -1 when no entry has the label. The check below stops the test before such an
    // index is chosen.
    const int aux = bus->findText(label(WidgetDiGiCoBusType::aux));
    ASSERT_GE(aux, 0);
    choose(bus, aux);
    EXPECT_EQ(widgets[0]->busType(), WidgetDiGiCoBusType::aux);
    EXPECT_EQ(widgets[1]->busType(), WidgetDiGiCoBusType::aux);
    // The bus and number are written into the template.
    EXPECT_EQ(widgets[0]->makeFormatterText(), QStringLiteral("%04 %07%08"));
    // This style puts the channel number in front. It appears as the literal 12 typed earlier, not
    // as a placeholder, while the rest of the template stays the same.
    widgets[0]->setStyle(DiGiCoChannelStyle::numberNameFaderUnit);
    EXPECT_EQ(widgets[0]->makeFormatterText(), QStringLiteral("12 %04 %07%08"));
}

// The display units toggle is a check box, its mark in the accent colour,
// with a mixed state; the snapshot elapsed widget's previous row stays a
// switch.
TEST_F(DiGiCoWidgetEditorsTest, TheDisplayUnitsToggleIsAnAccentCheckBox) {
    auto widgets = added<DiGiCoChannelWidget>(2);
    // One widget on and one off put the box in its mixed state, and the label then carries the
    // mixed mark.
    widgets[0]->setDisplayUnits(true);
    widgets[1]->setDisplayUnits(false);
    settle();
    auto* editor = open<DiGiCoChannelWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* row = editor->fieldRow("displayUnits");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label()->text(), localized("WIDGET_DIGICO_DISPLAY_UNITS_LABEL") + mixedMark());
    EXPECT_EQ(row->findChild<MixedSwitch*>(), nullptr) << "not a switch";
    auto* box = row->findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // The click aims at the mark near the left edge, halfway down, and not at the middle of the
    // box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // A click on a mixed box turns the setting on for every selected widget. Inverting each one
    // would leave them mixed, only the other way round.
    EXPECT_TRUE(widgets[0]->displayUnits());
    EXPECT_TRUE(widgets[1]->displayUnits());
    QCoreApplication::processEvents();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(row->label()->text(), localized("WIDGET_DIGICO_DISPLAY_UNITS_LABEL"));
    // Looks at the drawn pixels, since the check state alone says nothing about the colour of the
    // mark.
    EXPECT_GT(test::accentMarkPixels(*box), 4);

    const auto elapsed = added<DiGiCoSnapshotElapsedWidget>(1);
    auto* elapsedEditor = open<DiGiCoSnapshotElapsedWidgetEditor>({elapsed[0]});
    ASSERT_TRUE(elapsedEditor && elapsedEditor->previousRow());
    // The same lookups as above with the results reversed: this row must hold a switch and no
    // check box.
    EXPECT_NE(elapsedEditor->previousRow()->findChild<MixedSwitch*>(), nullptr);
    EXPECT_EQ(elapsedEditor->previousRow()->findChild<QCheckBox*>(), nullptr);
}

TEST_F(DiGiCoWidgetEditorsTest, TheChannelWidgetTakesItsNumbersAsGiven) {
    // The ranges are the editor's; the widget neither clamps nor checks.
    const auto widget = added<DiGiCoChannelWidget>(1).front();
    // Both numbers lie beyond what the editor accepts, 1024 and 4, and the widget must return them
    // unchanged.
    widget->setChannelNumber(2000);
    widget->setFaderFractionDigits(7);
    EXPECT_EQ(widget->channelNumber(), 2000);
    EXPECT_EQ(widget->faderFractionDigits(), 7);
}

TEST_F(DiGiCoWidgetEditorsTest, TheInfoAndSnapshotEditorsOpenWithoutWriting) {
    auto info = added<DiGiCoInfoWidget>(1);
    auto snapshot = added<DiGiCoSnapshotWidget>(1);
    settle();
    ASSERT_TRUE(open<DiGiCoInfoWidgetEditor>({info[0]}));
    ASSERT_TRUE(open<DiGiCoSnapshotWidgetEditor>({snapshot[0]}));
    // As with the channel editor, a delayed write would mark the document only after a while, so
    // the check waits for it.
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave());
}

class DiGiCoSettingsWindowTest : public test::ApplicationRunTest {};

TEST_F(DiGiCoSettingsWindowTest, AConsoleAddedInTheSettingsIsSetUpInItsEditor) {
    // On a virtual display the test ends here, before the application is started.
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<DiGiCoConnection, DiGiCoConnectionEditor>(app, ConnectionKind::digico);
    // Both are needed: typing goes through the editor, and the results are read from the
    // connection.
    ASSERT_TRUE(added.connection && added.editor);
    auto* editor = added.editor;
    test::retype(*editor->enabledSection()->info().name->field()->lineEdit(), QStringLiteral("FOH"));
    // The name is checked straight after typing, with no Return in between, unlike the host and
    // the port below.
    EXPECT_EQ(added.connection->info().name(), QStringLiteral("FOH"));
    auto* host = editor->hostRow()->field()->lineEdit();
    test::retype(*host, QStringLiteral("127.0.0.1"));
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(added.connection->hostname(), QStringLiteral("127.0.0.1"));
    auto* send = editor->sendPortRow()->field()->lineEdit();
    test::retype(*send, QStringLiteral("9001"));
    QTest::keyClick(send, Qt::Key_Return);
    EXPECT_EQ(added.connection->sendPort(), 9001);
    // Quitting comes last, after the final use of the editor's fields.
    app.quit();
}

} // namespace
} // namespace digico_editors_test
} // namespace kestrin
