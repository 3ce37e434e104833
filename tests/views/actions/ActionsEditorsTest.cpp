// The actions editors over a show document of their own: what each shows
// for its model, and that only the operator's edits are written.
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/ActionsButtons.h"
#include "views/actions/ActionsListItems.h"
#include "views/actions/MIDIActionsConnectionEditor.h"
#include "views/actions/MIDIActionsEditor.h"
#include "views/actions/OSCActionsConnectionEditor.h"
#include "views/actions/OSCActionsEditor.h"
#include "views/actions/SettingsActions.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"
#include "views/common/AccentCheckBox.h"
#include "views/common/ConnectionStatusStyle.h"

#include "support/AccentPixels.h"
#include "support/Fixtures.h"
#include "support/LeadingPicture.h"
#include "support/SecondaryClicks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kestrin {
namespace {

using Method = OSCActionsConnection::Method;

// What the operator does in a number field: replace its text, then Return.
void type(MultiValueTextField& field, const QString& text) {
    field.lineEdit()->setFocus();
    field.lineEdit()->selectAll();
    QTest::keyClicks(field.lineEdit(), text);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
}

void chooseIndex(QComboBox& picker, int index) {
    picker.setCurrentIndex(index);
    Q_EMIT picker.activated(index);
}

TEST(OSCActionsConnectionEditorTest, RowsFollowTheMethodAndOnlyEditsAreWritten) {
    const auto source = makeOSCActionsConnection();
    OSCActionsConnectionEditor editor(source, nullptr);
    editor.show();
    // A new source is a UDP server: method, port and bundle timing only.
    EXPECT_TRUE(editor.hostRow()->isHidden());
    EXPECT_TRUE(editor.versionRow()->isHidden());
    EXPECT_FALSE(editor.bundleRow()->isHidden());
    EXPECT_EQ(editor.bundleRow()->captionLabel()->text(),
              localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));
    int edits = 0;
    QObject::connect(source.get(), &ConnectionBase::settingsChanged, [&] { ++edits; });
    // Showing the source wrote nothing.
    EXPECT_EQ(edits, 0);

    // The TCP client: host and version, and the version reads SLIP.
    source->setStreamFraming(OSCStreamFraming::plh);
    chooseIndex(*editor.methodPicker(), editor.methodPicker()->findData(int(Method::tcpClient)));
    EXPECT_EQ(source->method(), Method::tcpClient);
    test::spinFor(std::chrono::milliseconds(10));
    EXPECT_FALSE(editor.hostRow()->isHidden());
    EXPECT_FALSE(editor.versionRow()->isHidden());
    EXPECT_EQ(editor.versionPicker()->currentText(), QStringLiteral("1.1 (SLIP)"));
    chooseIndex(*editor.versionPicker(), editor.versionPicker()->findData(int(OSCStreamFraming::plh)));
    EXPECT_EQ(source->streamFraming(), OSCStreamFraming::plh);
    chooseIndex(*editor.methodPicker(), editor.methodPicker()->findData(int(Method::tcpServer)));
    EXPECT_EQ(editor.versionPicker()->currentText(), QStringLiteral("1.1 (SLIP)"));
    EXPECT_TRUE(editor.hostRow()->isHidden());

    // A port the formatter refuses leaves the stored port.
    for (const char* refused : {"0", "70000", "12.5"}) {
        type(*editor.portField(), QString::fromLatin1(refused));
        EXPECT_EQ(source->port(), 3049) << refused;
    }
    type(*editor.portField(), QStringLiteral("9000"));
    EXPECT_EQ(source->port(), 9000);

    QTest::mouseClick(editor.bundleToggle(), Qt::LeftButton);
    EXPECT_FALSE(source->ignoreBundleTimeTags());
    EXPECT_EQ(editor.bundleRow()->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));

    // A rename in the name field reaches the source's name.
    QTest::keyClicks(editor.info().nameField(), QStringLiteral("X"));
    EXPECT_TRUE(source->info().name().endsWith(QLatin1Char('X')));
}

// Quit and shut-down are off for a new source; the operator's check box
// (its own label, its mark in the accent colour) turns them on, and the
// stored source brings the choice back.
TEST(OSCActionsConnectionEditorTest, SystemCommandsAreTurnedOnByTheOperatorAndStored) {
    const auto source = makeOSCActionsConnection();
    auto editor = std::make_unique<OSCActionsConnectionEditor>(source, nullptr);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    auto* row = editor->systemCommandsRow();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isHidden());
    auto* box = qobject_cast<QCheckBox*>(editor->findChild<QAbstractButton*>("oscActionsSystemCommandsToggle"));
    ASSERT_NE(box, nullptr) << "a check box";
    EXPECT_EQ(box->text(), localized("ACTIONS_SOURCE_OSC_SYSTEM_COMMANDS_LABEL"));
    EXPECT_FALSE(row->label()->isVisible()) << "a row title beside the box's own label";
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(row->captionLabel()->text(), localized("ACTIONS_SOURCE_OSC_SYSTEM_COMMANDS_INFO"));
    EXPECT_FALSE(row->captionLabel()->isHidden());
    EXPECT_EQ(source->encode().at("systemCommandsEnabled"), false);

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(source->systemCommandsEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_GT(test::accentMarkPixels(*box), 4);
    const auto stored = source->encode();
    EXPECT_EQ(stored.at("systemCommandsEnabled"), true);

    const auto restored = OSCActionsConnection::decode(stored);
    ASSERT_TRUE(restored && restored->systemCommandsEnabled());
    OSCActionsConnectionEditor reopened(restored, nullptr);
    EXPECT_TRUE(reopened.systemCommandsRow()->toggle()->isChecked());
    int edits = 0;
    QObject::connect(restored.get(), &ConnectionBase::settingsChanged, [&] { ++edits; });
    QTest::mouseClick(reopened.systemCommandsRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(restored->systemCommandsEnabled());
    EXPECT_EQ(edits, 1);

    // A change made elsewhere shows in the open editor.
    source->setSystemCommandsEnabled(false);
    EXPECT_FALSE(editor->systemCommandsRow()->toggle()->isChecked());
}

TEST(MIDIActionsConnectionEditorTest, DevicePickerAndDeviceIds) {
    const auto source = makeMIDIActionsConnection();
    MIDIActionsConnectionEditor editor(source, nullptr);
    editor.show();
    EXPECT_EQ(editor.devicePicker()->currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"));
    EXPECT_EQ(editor.devicePicker()->findText(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL")), -1);
    // A stored device that is not there is shown as missing, selected, after
    // the first divider.
    source->setOutputEndpoint(RtMidiBackend::uniqueIdFor("Desk Out"), QStringLiteral("Desk Out"));
    test::spinFor(std::chrono::milliseconds(10));
    EXPECT_EQ(editor.devicePicker()->currentIndex(), 2);
    EXPECT_EQ(editor.devicePicker()->currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"));
    chooseIndex(*editor.devicePicker(), 0);
    EXPECT_EQ(source->midiOutputIdentifier(), 0);
    EXPECT_EQ(editor.devicePicker()->findText(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL")), -1);

    // The virtual input has nothing to pick.
    chooseIndex(*editor.methodPicker(), editor.methodPicker()->findData(int(MIDIActionsConnection::Method::midiInput)));
    EXPECT_TRUE(editor.deviceRow()->isHidden());

    ASSERT_EQ(editor.deviceIdPicker()->count(), 128);
    EXPECT_EQ(editor.deviceIdPicker()->itemText(0), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(editor.deviceIdPicker()->findData(0x7F), -1);
    chooseIndex(*editor.deviceIdPicker(), editor.deviceIdPicker()->findData(112));
    EXPECT_EQ(source->msc().deviceId, 112);
}

// The picker lists the outputs the MIDI service found, each by its own id,
// and follows them as they come and go.
TEST(MIDIActionsConnectionEditorTest, TheDevicesFollowTheServiceAndTwoOfOneNameAreTwo) {
    NetworkModel network;
    auto outputs = std::make_shared<MIDIOutputEndpoints>();
    network.provide(outputs);
    const auto ids = RtMidiBackend::uniqueIdsFor({"USB MIDI", "USB MIDI"});
    const auto source = makeMIDIActionsConnection();
    MIDIActionsConnectionEditor editor(source, &network);
    editor.show();
    auto& picker = *editor.devicePicker();
    // Unassigned and its divider only.
    EXPECT_EQ(picker.count(), 2);

    outputs->setEndpoints({{ids[0], "USB MIDI"}, {ids[1], "USB MIDI"}});
    ASSERT_EQ(picker.count(), 4);
    const int second = picker.findData(ids[1]);
    ASSERT_GE(second, 0);
    EXPECT_NE(picker.findData(ids[0]), second);
    EXPECT_EQ(picker.itemText(second), "USB MIDI");
    chooseIndex(picker, second);
    EXPECT_EQ(source->midiOutputIdentifier(), ids[1]);
    EXPECT_EQ(source->outputEndpoint(), "USB MIDI");
    EXPECT_EQ(picker.currentIndex(), second);

    // The chosen one unplugged: shown as missing, still chosen.
    outputs->setEndpoints({{ids[0], "USB MIDI"}});
    EXPECT_EQ(picker.currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"));
    EXPECT_EQ(picker.currentData().toInt(), ids[1]);
    EXPECT_EQ(source->midiOutputIdentifier(), ids[1]);
}

// A device unplugged while the operator has the list open: once the list
// closes, by Escape or by a choice, it is the service's new one.
TEST(MIDIActionsConnectionEditorTest, ADeviceLostWhileTheListIsOpenShowsMissingOnceItCloses) {
    NetworkModel network;
    auto outputs = std::make_shared<MIDIOutputEndpoints>();
    network.provide(outputs);
    const auto ids = RtMidiBackend::uniqueIdsFor({"Desk", "Pit", "Booth"});
    outputs->setEndpoints({{ids[0], "Desk"}, {ids[1], "Pit"}});
    const auto source = makeMIDIActionsConnection();
    source->setOutputEndpoint(ids[1], QStringLiteral("Pit"));
    MIDIActionsConnectionEditor editor(source, &network);
    editor.resize(480, 400);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto& picker = *editor.devicePicker();
    const QString missing = localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL");
    ASSERT_EQ(picker.currentText(), QStringLiteral("Pit"));

    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_TRUE(picker.view()->isVisible());
    outputs->setEndpoints({{ids[0], "Desk"}});
    EXPECT_EQ(picker.findText(missing), -1) << "the open list stays";
    QTest::keyClick(picker.view(), Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return !picker.view()->isVisible(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(test::spinUntil([&] { return picker.currentText() == missing; }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(picker.findText(QStringLiteral("Pit")), -1);
    EXPECT_EQ(source->midiOutputIdentifier(), ids[1]);

    // Closed by a choice from the old list: the choice is written, the list
    // is the new one.
    outputs->setEndpoints({{ids[0], "Desk"}, {ids[1], "Pit"}});
    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_TRUE(picker.view()->isVisible());
    outputs->setEndpoints({{ids[1], "Pit"}, {ids[2], "Booth"}});
    const QModelIndex desk = picker.model()->index(picker.findText(QStringLiteral("Desk")), 0);
    // A release this soon after the opening press would count as that click's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(picker.view()->viewport(), Qt::LeftButton, {}, picker.view()->visualRect(desk).center());
    ASSERT_TRUE(test::spinUntil([&] { return !picker.view()->isVisible(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(source->midiOutputIdentifier(), ids[0]);
    EXPECT_TRUE(test::spinUntil([&] { return picker.findText(QStringLiteral("Booth")) >= 0; },
                                std::chrono::milliseconds(2000)));
    EXPECT_EQ(picker.currentText(), missing);
}

TEST(MIDIActionsEditorTest, ANoneCommandLocksTheDataAndCaptureLocksThePicker) {
    PortableSettings document;
    MIDIActionsEditor editor(document);
    ASSERT_EQ(editor.events().size(), 9u);
    auto* start = editor.events()[0];
    EXPECT_TRUE(start->commandPicker()->isEnabled());
    EXPECT_FALSE(start->dataField()->isEnabled());
    EXPECT_FALSE(start->captureButton()->isEnabled());

    chooseIndex(*start->commandPicker(), start->commandPicker()->findData(int(MSCCommand::go)));
    EXPECT_EQ(document.actions().midiMaps[0].command, MSCCommand::go);
    QTest::keyClicks(start->dataField(), QStringLiteral("01 02"));
    EXPECT_EQ(document.actions().midiMaps[0].dataString, QStringLiteral("01 02"));

    QTest::mouseClick(start->captureButton(), Qt::LeftButton);
    EXPECT_TRUE(document.actions().midiMaps[0].capturing);
    EXPECT_FALSE(start->commandPicker()->isEnabled());
    EXPECT_FALSE(start->dataField()->isEnabled());
    EXPECT_EQ(start->dataField()->text(), localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_ACTIVE_PLACEHOLDER"));
    EXPECT_EQ(start->captureButton()->text(), localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_STOP_BUTTON_TITLE"));
    // The other entries stay editable.
    EXPECT_TRUE(editor.events()[1]->commandPicker()->isEnabled());

    // A message of the command with data ends the capture and fills the text.
    MIDIShowControl message;
    message.command = MSCCommand::go;
    message.data = std::vector<std::uint8_t>{0x0A, 0x1B};
    document.applyCapturedMSC(message);
    EXPECT_FALSE(document.actions().midiMaps[0].capturing);
    EXPECT_EQ(start->dataField()->text(), QStringLiteral("0a1b"));
    EXPECT_TRUE(start->commandPicker()->isEnabled());

    // Stopping a capture by the button keeps the text there was.
    QTest::mouseClick(start->captureButton(), Qt::LeftButton);
    QTest::mouseClick(start->captureButton(), Qt::LeftButton);
    EXPECT_EQ(document.actions().midiMaps[0].dataString, QStringLiteral("0a1b"));
}

TEST(OSCActionsEditorTest, TheReferenceFollowsTheActionsId) {
    PortableSettings document;
    OSCActionsEditor editor(document);
    const auto firstMethod = [&] { return editor.reference()->rowTexts().front().front(); };
    EXPECT_EQ(firstMethod(), QStringLiteral("/kestrin/record/start"));
    EXPECT_EQ(editor.idRow()->captionLabel()->text(), localized("ACTIONS_COMMON_OSC_ACTIONS_ID_INACTIVE_INFO"));
    EXPECT_FALSE(editor.idRow()->field()->isEnabled());

    QTest::mouseClick(editor.idRow()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(document.actions().useOSCActionsId);
    type(*editor.idRow()->field(), QStringLiteral("12"));
    EXPECT_EQ(document.actions().oscActionsId, 12);
    EXPECT_EQ(firstMethod(), QStringLiteral("/kestrin/12/record/start"));
    EXPECT_EQ(editor.idRow()->captionLabel()->text(), Texts::actionsCommonOscActionsIdActiveInfo(12).resolved());
    // Every row follows; the examples keep the bare root; a row without a
    // type, example or notes shows a single space.
    const auto rows = editor.reference()->rowTexts();
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows) EXPECT_TRUE(row[0].startsWith(QStringLiteral("/kestrin/12/"))) << row[0].toStdString();
    EXPECT_EQ(rows[5][3], QStringLiteral("/kestrin/shownumber/set=5"));
    EXPECT_EQ(rows[0][2], QStringLiteral(" "));
    EXPECT_EQ(rows[0][1], localized("ACTIONS_COMMON_OSC_LIST_ARGUMENT_NONE_LABEL"));
}

TEST(ActionsButtonsTest, TheAddMenuAndTheJumpButton) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    AddActionButton add(document, scene);
    ASSERT_EQ(add.entries().size(), 2u);
    const auto& kinds = ActionsConnectionKinds::sortedByTitle();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(add.entries()[i]->text(), ActionsConnectionKinds::title(kinds[i]));
    // Ten OSC sources: the OSC entry is disabled, the MIDI one is not.
    std::vector<std::shared_ptr<ActionsConnection>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(makeOSCActionsConnection());
    document.setActionsConnections(ten);
    const std::size_t oscAt = kinds[0] == ActionsConnectionKind::osc ? 0 : 1;
    EXPECT_FALSE(add.entries()[oscAt]->isEnabled());
    EXPECT_TRUE(add.entries()[1 - oscAt]->isEnabled());
    document.removeActionsConnections({ten[0]->id()});
    EXPECT_TRUE(add.entries()[oscAt]->isEnabled());

    scene.setSettingsSidebarItem(SettingsRootItem::connections);
    ActionsJumpButton jump(scene, {ActionsKind::midi, ActionsKind::timecode});
    ASSERT_EQ(jump.buttons().size(), 2u);
    EXPECT_TRUE(jump.buttons()[0]->text().contains(ActionsKinds::title(ActionsKind::midi)));
    QTest::mouseClick(jump.buttons()[1], Qt::LeftButton);
    EXPECT_EQ(scene.settingsSidebarItem(), SettingsRootItem::actions);
    EXPECT_EQ(scene.settingsActionsItems(), std::set{SettingsActionsItem::timecode()});
    ActionsJumpButton none(scene, {});
    EXPECT_TRUE(none.buttons().empty());
}

TEST(SettingsActionsTest, TheListTheMenuTargetsAndTheDetail) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    const auto osc = makeOSCActionsConnection();
    const auto midi = makeMIDIActionsConnection();
    const auto other = makeOSCActionsConnection();
    document.setActionsConnections({osc, midi, other});
    SettingsActions list(scene, document, nullptr);
    SettingsActionsDetail detail(scene, document, nullptr);
    // The three kinds first, then the header, then the sources.
    ASSERT_EQ(list.list()->count(), 7);
    EXPECT_EQ(list.list()->item(0)->text(), ActionsKinds::title(ActionsKind::osc));
    EXPECT_EQ(list.list()->item(2)->text(), ActionsKinds::title(ActionsKind::timecode));

    scene.setSettingsActionsItems({SettingsActionsItem::osc(), SettingsActionsItem::connection(osc->id())});
    EXPECT_TRUE(list.row(osc->id())->isSelected());
    EXPECT_TRUE(list.list()->item(0)->isSelected());
    auto* count = qobject_cast<QLabel*>(detail.currentEditor());
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->text().contains(QLatin1Char('2')));
    EXPECT_TRUE(detail.deleteButton()->isEnabled());
    EXPECT_TRUE(detail.deleteButton()->toolTip().contains(QLatin1Char('1')));

    // A clicked source outside the selection is the only target.
    EXPECT_EQ(list.menuTargets(midi->id()), std::set{midi->id()});
    EXPECT_EQ(list.menuTargets(osc->id()), std::set{osc->id()});

    // Only the timecode row: its editor, and nothing to delete or duplicate.
    scene.setSettingsActionsItems({SettingsActionsItem::timecode()});
    EXPECT_FALSE(detail.deleteButton()->isEnabled());
    EXPECT_FALSE(detail.duplicateButton()->isEnabled());
    EXPECT_EQ(detail.currentEditor()->objectName(), QStringLiteral("timecodeActionsEditor"));

    // Delete raises the confirmation with the sources in list order.
    scene.setSettingsActionsItems({SettingsActionsItem::connection(other->id()), SettingsActionsItem::connection(osc->id())});
    detail.deleteSelected();
    ASSERT_TRUE(scene.settingsViewAlert());
    EXPECT_EQ(scene.settingsViewAlert()->kind, SettingsViewAlert::Case::deleteActionsConnections);
    EXPECT_EQ(scene.settingsViewAlert()->ids, (std::vector<QUuid>{osc->id(), other->id()}));

    // A source row: its status colour and its kind's picture.
    osc->info().setStatus(ConnectionStatus::disconnected());
    auto* row = qobject_cast<ActionsListItem*>(list.list()->itemWidget(list.row(osc->id())));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->barColor(), ConnectionStatusStyle::red());
    osc->info().setStatus(ConnectionStatus::connectedErrors());
    EXPECT_EQ(row->barColor(), ConnectionStatusStyle::yellow());

    // A source dragged to the top of its section moves in the document; the
    // kinds' rows cannot be dragged.
    EXPECT_FALSE(list.list()->item(0)->flags() & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(list.row(other->id())->flags() & Qt::ItemIsDragEnabled);
    const int from = list.list()->row(list.row(other->id()));
    const int to = list.list()->row(list.row(osc->id()));
    ASSERT_TRUE(list.list()->model()->moveRows(QModelIndex(), from, 1, QModelIndex(), to));
    ASSERT_TRUE(test::spinUntil([&] { return document.actionsConnections().front() == other; }));
    EXPECT_EQ(document.actionsConnections(),
              (std::vector<std::shared_ptr<ActionsConnection>>{other, osc, midi}));
    EXPECT_TRUE(test::spinUntil([&] { return list.list()->row(list.row(other->id())) == 4; }));
}

// A right-click through the window on a source outside the selection (the
// midi row and two sources): the selection stays, Delete takes the clicked
// source alone and the Duplicate help counts the two selected sources.
TEST(SettingsActionsTest, ARightClickOnAnUnselectedSourceKeepsTheSelection) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    const auto a = makeOSCActionsConnection();
    const auto b = makeMIDIActionsConnection();
    const auto c = makeOSCActionsConnection();
    document.setActionsConnections({a, b, c});
    SettingsActions list(scene, document, nullptr);
    SettingsActionsDetail detail(scene, document, nullptr);
    list.resize(320, 480);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QListWidget& rows = *list.list();
    const auto click = [&](QListWidgetItem* row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, modifiers, rows.visualItemRect(row).center());
    };
    click(rows.item(1), {});
    click(list.row(a->id()), Qt::ControlModifier);
    click(list.row(b->id()), Qt::ControlModifier);
    const std::set<SettingsActionsItem> selected{SettingsActionsItem::midi(), SettingsActionsItem::connection(a->id()),
                                                 SettingsActionsItem::connection(b->id())};
    ASSERT_EQ(scene.settingsActionsItems(), selected);

    const bool opened = test::secondaryClick(rows, rows.indexFromItem(list.row(c->id())), [&](QMenu& menu) {
        EXPECT_EQ(scene.settingsActionsItems(), selected);
        EXPECT_EQ(rows.selectedItems().size(), 3);
        auto* count = qobject_cast<QLabel*>(detail.currentEditor());
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), Texts::actionsSourceCommonListSelectedCountInfo(3).resolved());
        const auto items = menu.actions();
        ASSERT_EQ(items.size(), 5);
        EXPECT_EQ(items[4]->toolTip(), Texts::actionsSourceCommonListDuplicateSomeButtonHelp(2).resolved());
        items[0]->trigger();
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(scene.settingsViewAlert());
    EXPECT_EQ(scene.settingsViewAlert()->ids, std::vector{c->id()});
    EXPECT_EQ(scene.settingsActionsItems(), selected);
}

// The actions page's list and its detail side by side, as the settings
// window shows them.
struct ActionsPages {
    ActionsPages(SceneViewModel& scene, PortableSettings& document)
        : list(new SettingsActions(scene, document, nullptr)), detail(new SettingsActionsDetail(scene, document, nullptr)) {
        auto* columns = new QHBoxLayout(&window);
        columns->addWidget(list);
        columns->addWidget(detail, 1);
        window.resize(1000, 640);
        window.show();
    }
    QWidget window;
    SettingsActions* list;
    SettingsActionsDetail* detail;
};

// An actions source's Enabled toggle is a check box with its own label, its
// mark in the accent colour, at the head of the editor the list opens; a
// click on it turns the source off and on.
TEST(SettingsActionsTest, ASourcesEnabledToggleIsAnAccentCheckBoxWithItsOwnLabel) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    const auto osc = makeOSCActionsConnection();
    const auto midi = makeMIDIActionsConnection();
    osc->setEnabled(true);
    midi->setEnabled(true);
    document.setActionsConnections({osc, midi});
    ActionsPages pages(scene, document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages.window));
    SettingsActions* list = pages.list;
    SettingsActionsDetail* detail = pages.detail;
    QListWidget& rows = *list->list();
    const std::pair<std::shared_ptr<ActionsConnection>, const char*> sources[] = {
        {osc, "oscActionsEnabledToggle"}, {midi, "midiActionsEnabledToggle"}};
    for (const auto& [source, name] : sources) {
        SCOPED_TRACE(name);
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualItemRect(list->row(source->id())).center());
        ASSERT_EQ(scene.settingsActionsItems(), std::set{SettingsActionsItem::connection(source->id())});
        QWidget* editor = detail->currentEditor();
        ASSERT_NE(editor, nullptr);
        auto* box = editor->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << "a check box";
        ASSERT_TRUE(test::spinUntil([&] { return box->isVisible(); }));
        EXPECT_EQ(box->text(), localized("CONNECTION_COMMON_ENABLED_LABEL"));
        EXPECT_TRUE(box->isChecked());
        EXPECT_GT(test::accentMarkPixels(*box), 4);
        // The label is the box's own, not a row title beside it.
        for (auto* label : editor->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_NE(label->text(), box->text());
            }
        }
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(source->enabled());
        EXPECT_FALSE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(source->enabled());
    }
}

// The bundle timing row of an OSC actions source: its title, a check box
// with its mark in the accent colour, and the caption of the value shown; a
// click on the box writes the source and turns the caption.
TEST(SettingsActionsTest, TheBundleTimingToggleIsAnAccentCheckBoxUnderItsRowTitle) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    const auto osc = makeOSCActionsConnection();
    document.setActionsConnections({osc});
    ActionsPages pages(scene, document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages.window));
    SettingsActions* list = pages.list;
    SettingsActionsDetail* detail = pages.detail;
    QListWidget& rows = *list->list();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualItemRect(list->row(osc->id())).center());
    auto* editor = qobject_cast<OSCActionsConnectionEditor*>(detail->currentEditor());
    ASSERT_NE(editor, nullptr);
    auto* box = editor->findChild<QCheckBox*>(QStringLiteral("oscActionsBundleToggle"));
    ASSERT_NE(box, nullptr) << "a check box";
    ASSERT_TRUE(test::spinUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(editor->bundleRow()->label()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL"));
    EXPECT_TRUE(box->text().isEmpty()) << "the row's title names it";
    ASSERT_TRUE(osc->ignoreBundleTimeTags());
    EXPECT_TRUE(box->isChecked());
    EXPECT_GT(test::accentMarkPixels(*box), 4);
    EXPECT_EQ(editor->bundleRow()->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(osc->ignoreBundleTimeTags());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(editor->bundleRow()->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));
    // A change made elsewhere shows in the box.
    osc->setIgnoreBundleTimeTags(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(editor->bundleRow()->captionLabel()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"));
}

// The timecode actions' own toggle is a check box with its own label and an
// accent-coloured mark; the switches are the rows of the sources.
TEST(SettingsActionsTest, TheTimecodeActionsToggleIsAnAccentCheckBoxWithItsOwnLabel) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    ActionsPages pages(scene, document);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages.window));
    SettingsActions* list = pages.list;
    SettingsActionsDetail* detail = pages.detail;
    QListWidget& rows = *list->list();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualItemRect(rows.item(2)).center());
    ASSERT_EQ(scene.settingsActionsItems(), std::set{SettingsActionsItem::timecode()});
    QWidget* editor = detail->currentEditor();
    ASSERT_NE(editor, nullptr);
    auto* box = editor->findChild<QCheckBox*>(QStringLiteral("timecodeActionsEnabledToggle"));
    ASSERT_NE(box, nullptr) << "a check box";
    ASSERT_TRUE(test::spinUntil([&] { return box->isVisible(); }));
    EXPECT_EQ(box->text(), localized("ACTIONS_COMMON_TIMECODE_ACTIONS_ENABLED_LABEL"));
    for (auto* label : editor->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_NE(label->text(), box->text());
        }
    }
    ASSERT_FALSE(document.actions().timecodeEnabled);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(document.actions().timecodeEnabled);
    EXPECT_TRUE(box->isChecked());
    EXPECT_GT(test::accentMarkPixels(*box), 4);
    // Turned off elsewhere, the box follows.
    document.editActions([](ActionsSettings& a) { a.timecodeEnabled = false; });
    EXPECT_FALSE(box->isChecked());
}

// The add menu, opened from its button, shows each kind's picture at its own
// 40 by 20 before the kind's title, not shrunk into a small square.
TEST(ActionsButtonsTest, TheAddMenuShowsEachKindsPictureAtFortyByTwenty) {
    PortableSettings document;
    SceneViewModel scene(std::filesystem::path(), nullptr);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* add = new AddActionButton(document, scene);
    layout->addWidget(add);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu& menu = *add->menu();
    // Per entry: the picture its row starts with.
    const auto pictures = test::openedMenuPictures(*add, menu, [&] { return add->entries(); });
    ASSERT_EQ(pictures.size(), 2u);
    for (const QSize& picture : pictures) {
        EXPECT_GE(picture.width(), 36) << picture.width() << "x" << picture.height();
        EXPECT_LE(picture.width(), 40);
        EXPECT_GE(picture.height(), 12);
        EXPECT_LE(picture.height(), 20);
    }
}

} // namespace
} // namespace kestrin
