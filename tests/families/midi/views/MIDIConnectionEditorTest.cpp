// The MIDI connection editor: made through the registry for a connection the
// document adds, it shows a new connection's defaults without writing, shows
// the source picker only while the connection connects to a source (hidden,
// the choice is kept), keeps a missing source chosen until the operator picks
// another, offers the full grouped filters and writes each one alone. Under
// Xvfb, a MIDI connection added in the settings window is set up there.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/midi/model/MIDIConnection.h"
#include "families/midi/views/MIDIConnectionEditor.h"
#include "foundation/SupportRoot.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "models/settings/PortableSettings.h"
#include "support/Fixtures.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/ApplicationRun.h"
#include "views/connections/SettingsConnectionAdding.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/Stepper.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace midi_connection_editor_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using Method = MIDIConnection::Method;

// The entries of a picker, separators left out, and where they stand.
std::vector<QString> entries(const QComboBox* picker) {
    std::vector<QString> out;
    for (int i = 0; i < picker->count(); ++i)
        out.push_back(picker->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
                          ? QStringLiteral("|")
                          : picker->itemText(i));
    return out;
}

class MIDIConnectionEditorTest : public test::ConnectionEditorTest<MIDIConnection, MIDIConnectionEditor> {
protected:
    std::shared_ptr<MIDIConnection>& midi = connection;
};

TEST_F(MIDIConnectionEditorTest, ANewConnectionShowsItsDefaultsTheActionsAndTheFooterAndWritesNothing) {
    open();
    EXPECT_EQ(editor->methodRow()->label()->text(), localized("CONNECTION_MIDI_METHOD_LABEL"));
    EXPECT_EQ(entries(editor->methodRow()->picker()),
              (std::vector<QString>{localized("CONNECTION_MIDI_METHOD_CONNECTION_LABEL"),
                                    localized("CONNECTION_MIDI_METHOD_DESTINATION_LABEL")}));
    EXPECT_EQ(editor->methodRow()->picker()->currentIndex(), 0);
    ASSERT_FALSE(editor->deviceRow()->isHidden());
    EXPECT_EQ(editor->devicePicker()->currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"));
    ASSERT_TRUE(editor->actionsJump());
    EXPECT_EQ(editor->actionsJump()->buttons().size(), 2u); // MIDI and timecode actions
    EXPECT_EQ(editor->mscSection()->deviceIdRow()->picker()->currentText(), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(editor->mscSection()->commandFormatRow()->picker()->currentText(), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(editor->mscSection()->commandRow()->picker()->currentText(), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(editor->mscFooter()->text(), localized("CONNECTION_COMMON_MSC_SECTION_FOOTER"));
    // Under the filters, in line with their rows.
    const auto left = [&](QWidget* widget) { return widget->mapTo(editor.get(), QPoint(0, 0)).x(); };
    EXPECT_EQ(left(editor->mscFooter()), left(editor->mscSection()->deviceIdRow()->label()));
    EXPECT_EQ(editor->enabledSection()->info().name->field()->lineEdit()->text(), midi->info().name());
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);

    // The destination method has no source to pick; the choice stays.
    midi->setOutputEndpoint(22, QStringLiteral("Desk"));
    pick(editor->methodRow()->picker(), localized("CONNECTION_MIDI_METHOD_DESTINATION_LABEL"));
    EXPECT_EQ(midi->method(), Method::midiInput);
    EXPECT_TRUE(editor->deviceRow()->isHidden());
    EXPECT_FALSE(editor->actionsJump()->isHidden());
    pick(editor->methodRow()->picker(), localized("CONNECTION_MIDI_METHOD_CONNECTION_LABEL"));
    EXPECT_FALSE(editor->deviceRow()->isHidden());
    EXPECT_EQ(midi->midiOutputIdentifier(), 22);
    EXPECT_EQ(midi->outputEndpoint(), QStringLiteral("Desk"));
}

TEST_F(MIDIConnectionEditorTest, TheSourcePickerKeepsAMissingSourceUntilAnotherIsChosen) {
    const QString unassigned = localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL");
    const QString missing = localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL");
    // Two sources of one name are two entries.
    setEndpoints({{11, "Desk"}, {22, "Desk"}, {33, "<b>Pit</b>"}});
    open();
    auto* sources = editor->devicePicker();
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", "Desk", "Desk", "<b>Pit</b>"}));
    sources->setCurrentIndex(3);
    Q_EMIT sources->activated(3);
    EXPECT_EQ(midi->midiOutputIdentifier(), 22);
    EXPECT_EQ(midi->outputEndpoint(), QStringLiteral("Desk"));

    // Unplugged: the missing entry, chosen, right after the first divider;
    // the list itself changes nothing.
    const int before = edits->count();
    setEndpoints({{11, "Desk"}});
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", missing, "|", "Desk"}));
    EXPECT_EQ(sources->currentText(), missing);
    pick(sources, missing);
    EXPECT_EQ(edits->count(), before);
    EXPECT_EQ(midi->midiOutputIdentifier(), 22);
    EXPECT_EQ(midi->outputEndpoint(), QStringLiteral("Desk"));
    // Back under its own name.
    setEndpoints({{11, "Desk"}, {22, "Desk"}});
    EXPECT_EQ(sources->currentIndex(), 3);

    setEndpoints({});
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", missing, "|"}));
    pick(sources, unassigned);
    EXPECT_EQ(midi->midiOutputIdentifier(), 0);
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|"}));
}

// A source unplugged while the operator has the list open: the open list
// stays as it was, and once it closes the picker shows the missing entry.
TEST_F(MIDIConnectionEditorTest, ASourceLostWhileTheListIsOpenShowsMissingOnceItCloses) {
    const QString unassigned = localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL");
    const QString missing = localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL");
    setEndpoints({{11, "Desk"}, {22, "Pit"}});
    open();
    auto* sources = editor->devicePicker();
    pick(sources, "Pit");
    ASSERT_EQ(midi->midiOutputIdentifier(), 22);

    // Closed with Escape.
    QTest::mouseClick(sources, Qt::LeftButton);
    ASSERT_TRUE(sources->view()->isVisible());
    setEndpoints({{11, "Desk"}});
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", "Desk", "Pit"})) << "the open list stays";
    QTest::keyClick(sources->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return !sources->view()->isVisible(); }, 2000ms));
    EXPECT_TRUE(test::spinUntil([&] { return sources->currentText() == missing; }, 2000ms));
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", missing, "|", "Desk"}));
    EXPECT_EQ(midi->midiOutputIdentifier(), 22);

    // Closed by choosing: the choice is kept and the list is the new one.
    setEndpoints({{11, "Desk"}, {22, "Pit"}});
    ASSERT_EQ(sources->currentText(), QStringLiteral("Pit"));
    QTest::mouseClick(sources, Qt::LeftButton);
    ASSERT_TRUE(sources->view()->isVisible());
    setEndpoints({{22, "Pit"}, {33, "Booth"}});
    const QModelIndex desk = sources->model()->index(sources->findText("Desk"), 0);
    // A release this soon after the opening press would count as that click's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(sources->view()->viewport(), Qt::LeftButton, {}, sources->view()->visualRect(desk).center());
    ASSERT_TRUE(test::spinUntil([&] { return !sources->view()->isVisible(); }, 2000ms));
    EXPECT_EQ(midi->midiOutputIdentifier(), 11);
    EXPECT_TRUE(test::spinUntil([&] { return entries(sources).size() == 6u; }, 2000ms));
    EXPECT_EQ(entries(sources), (std::vector<QString>{unassigned, "|", missing, "|", "Pit", "Booth"}));
    EXPECT_EQ(sources->currentText(), missing);
}

TEST_F(MIDIConnectionEditorTest, TheFiltersOfferTheirGroupsAndEachWritesOnlyItself) {
    open();
    auto* msc = editor->mscSection();
    auto* devices = msc->deviceIdRow()->picker();
    EXPECT_EQ(devices->count(), 128);
    EXPECT_EQ(devices->itemText(devices->findData(111)), QStringLiteral("111"));
    EXPECT_EQ(devices->itemText(devices->findData(112)), QStringLiteral("Group 1 (112)"));
    EXPECT_EQ(devices->itemText(devices->findData(126)), QStringLiteral("Group 15 (126)"));

    // Eight groups of formats, all types only in the first; three groups of
    // commands, never none.
    const auto formats = entries(msc->commandFormatRow()->picker());
    EXPECT_EQ(std::count(formats.begin(), formats.end(), QStringLiteral("|")), 7);
    EXPECT_EQ(formats[0], localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(formats[1], MSCCommandFormats::label(MSCCommandFormat::allTypes));
    EXPECT_EQ(formats[2], QStringLiteral("|"));
    EXPECT_EQ(formats.size(), 57u + 7u);
    const auto commands = entries(msc->commandRow()->picker());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), QStringLiteral("|")), 2);
    EXPECT_EQ(commands.size(), 27u + 2u);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), mscCommandLabel(MSCCommand::none)), 0);

    pick(devices, MSCDeviceID::device(5).label());
    pick(msc->commandFormatRow()->picker(), MSCCommandFormats::label(MSCCommandFormat::soundGeneral));
    pick(msc->commandRow()->picker(), mscCommandLabel(MSCCommand::timedGo));
    EXPECT_EQ(midi->msc(), (MIDIConnectionMSC{5, MSCCommandFormats::raw(MSCCommandFormat::soundGeneral),
                                              MSCCommand::timedGo}));
    // Edits made elsewhere show at once.
    midi->setMSC({});
    QCoreApplication::processEvents();
    EXPECT_EQ(msc->commandRow()->picker()->currentText(), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(devices->currentText(), localized("COMMON_MSC_NO_FILTER"));
}

// ---- In the settings window ----

class MIDISettingsWindowTest : public test::ApplicationRunTest {};

TEST_F(MIDISettingsWindowTest, AMIDIConnectionAddedInTheSettingsIsSetUpInItsEditor) {
    if (test::ranOnVirtualDisplay()) return;
    test::RunningApplication app;
    ASSERT_TRUE(app.shown());
    const auto added = test::addInSettings<MIDIConnection, MIDIConnectionEditor>(app, ConnectionKind::midi);
    ASSERT_TRUE(added.connection && added.editor);
    const auto& midi = added.connection;
    auto* editor = added.editor;

    auto* name = editor->enabledSection()->info().name->field()->lineEdit();
    test::retype(*name, QStringLiteral("Sound desk"));
    EXPECT_EQ(midi->info().name(), QStringLiteral("Sound desk"));
    const bool enabled = midi->enabled();
    QTest::mouseClick(editor->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_EQ(midi->enabled(), !enabled);
    auto* method = editor->methodRow()->picker();
    method->setFocus();
    QTest::keyClick(method, Qt::Key_Down);
    EXPECT_EQ(midi->method(), Method::midiInput);
    auto* command = editor->mscSection()->commandRow()->picker();
    command->setFocus();
    QTest::keyClick(command, Qt::Key_Down); // the first command: GO
    EXPECT_EQ(midi->msc().command, MSCCommand::go);
    EXPECT_EQ(midi->msc().deviceId, MIDIConnectionMSC::allDevices);
    app.quit();
}

} // namespace
} // namespace midi_connection_editor_test
} // namespace kestrin
