// The Absolute connection editor: over a connection of the coordinator's
// document it shows a new connection's defaults, refuses ports outside 1 to
// 65535 and lets its join dot follow the enabled switch and the handler's
// report; added from the settings window's add menu, its edits reach the
// running handler, which joins the group on the chosen interface and port
// and takes a controller's datagram there.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "families/absolute/model/AbsoluteConnection.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "families/absolute/views/AbsoluteConnectionEditor.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"

#include "foundation/SupportRoot.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/ScriptedFilePicker.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Tone = IndicatorState::Tone;

// Each test starts from a support folder of its own: a show saved by an
// earlier one would bring its connections along.
void emptySupportRoot() {
    // Creating the folder first matters because directory_iterator throws on a path that does not
    // exist. The loop removes the entries with whatever lies below them and leaves the root itself
    // in place.
    const auto root = supportRootDirectory();
    std::filesystem::create_directories(root);
    for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
}

// Selecting the old text makes the first key replace it, and Return hands the result over. The
// port checks depend on that: if the text were taken key by key, typing the refused 70000 would
// pass through 7000 and leave that as the port. Callers read the connection straight afterwards,
// without waiting.
void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The editor stands here without a main window, and the fixture starts no network model. The test
// therefore plays the handler's part itself by calling setMulticastReady.
class AbsoluteConnectionEditorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
    }
    void TearDown() override {
        // The editor was built over the coordinator's document, so it goes before the coordinator
        // does. The support folder is emptied once the coordinator is gone, so files it leaves
        // there are removed too.
        editor.reset();
        coordinator.reset();
        emptySupportRoot();
        DesktopHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    // Borrowed from the coordinator; the pointer is of no use once TearDown has reset it.
    PortableSettings* document = nullptr;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<QWidget> editor;
};

TEST_F(AbsoluteConnectionEditorTest, ANewConnectionShowsItsDefaultsAndTheDotFollowsEnabledAndTheJoin) {
    auto absolute = std::dynamic_pointer_cast<AbsoluteConnection>(document->addConnection(ConnectionKind::absolute));
    ASSERT_TRUE(absolute);
    absolute->setEnabled(false);
    // A change is reported after the interaction interval, not at once. Waiting it out before the
    // spy is attached keeps the report of setEnabled(false) from being counted as a write made by
    // showing the editor.
    spinFor(ConnectionBase::interactionInterval + 100ms);
    QSignalSpy edits(absolute.get(), &ConnectionBase::settingsChanged);

    // Made the way the connections screen makes it: through the registry.
    const auto* maker = ConnectionEditors::maker(ConnectionKind::absolute);
    ASSERT_NE(maker, nullptr);
    SettingsContext context{*coordinator, *scene, *document};
    editor.reset((*maker)(context, *absolute, nullptr));
    // The registry hands back a plain widget; the cast gives access to the rows. Ownership stays
    // with the editor member, and form is a second view of the same object.
    auto* form = qobject_cast<AbsoluteConnectionEditor*>(editor.get());
    ASSERT_NE(form, nullptr);
    editor->resize(560, 420);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    spinFor(100ms);
    EXPECT_EQ(edits.count(), 0) << "showing writes nothing";

    // The enabled section, then interface, multicast group and port.
    EXPECT_LT(form->enabledSection()->y(), form->networkSection()->y());
    // The rows sit inside a section, so their own y() would be relative to different parents.
    // Mapping them to the form puts the three in one coordinate system.
    const int interfaceY = form->interfaceRow()->mapTo(form, QPoint()).y();
    const int multicastY = form->multicastRow()->mapTo(form, QPoint()).y();
    const int portY = form->portRow()->mapTo(form, QPoint()).y();
    EXPECT_LT(interfaceY, multicastY);
    EXPECT_LT(multicastY, portY);
    EXPECT_FALSE(form->enabledSection()->enabledRow()->toggle()->isChecked());
    EXPECT_EQ(form->interfaceRow()->button()->text(),
              FormStyle::buttonText(localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL")));
    EXPECT_EQ(form->multicastRow()->label()->text(), localized("CONNECTION_COMMON_MULTICAST_LABEL"));
    EXPECT_EQ(form->multicastRow()->field()->lineEdit()->text(), "236.14.14.14");
    EXPECT_EQ(form->portRow()->field()->lineEdit()->text(), "54548");
    EXPECT_EQ(form->portRow()->field()->lineEdit()->placeholderText(),
              localized("CONNECTION_COMMON_PORT_RX_PLACEHOLDER"));
    // The dot looks at the enabled switch first and at the join report second: disabled gives
    // secondary, enabled without a join gives red, enabled with a join gives green. The steps
    // below go through secondary, red, green and secondary again.
    auto* dot = form->multicastRow()->indicator();
    EXPECT_EQ(dot->state().tone, Tone::secondary);
    EXPECT_EQ(dot->state().help.resolved(), localized("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP"));

    // Enabling turns the dot red at once: nothing is joined yet.
    QTest::mouseClick(form->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(absolute->enabled());
    EXPECT_TRUE(spinUntil([&] { return dot->state().tone == Tone::red; }, 2s));
    EXPECT_EQ(dot->state().help, Texts::connectionCommonMulticastJoinFailedHelp("236.14.14.14"));
    // The handler's report alone turns it green, naming the group as typed.
    retype(form->multicastRow()->field()->lineEdit(), "239.1.2.3");
    EXPECT_EQ(absolute->hostname(), "239.1.2.3");
    // Stands in for the handler's report, so the group counts as joined without a socket being
    // opened by the test.
    absolute->setMulticastReady(true);
    EXPECT_TRUE(spinUntil([&] { return dot->state().tone == Tone::green; }, 2s));
    EXPECT_EQ(dot->state().help, Texts::connectionCommonMulticastJoinSuccessHelp("239.1.2.3"));
    // Disabled, the dot is grey whatever the handler last said.
    QTest::mouseClick(form->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(absolute->enabled());
    EXPECT_TRUE(spinUntil([&] { return dot->state().tone == Tone::secondary; }, 2s));
    // The report outlives the switch: the flag is still true while the dot is grey, which shows
    // that the enabled state wins over it.
    EXPECT_TRUE(absolute->multicastReady());

    // Ports outside 1 to 65535, or not whole numbers, keep the port.
    auto* port = form->portRow()->field()->lineEdit();
    // The refused texts come before the accepted ones because they are compared with the default
    // port, which no earlier step has changed.
    for (const char* refused : {"0", "70000", "-4", "port", "1.5"}) {
        retype(port, refused);
        EXPECT_EQ(absolute->port(), 54548) << refused;
    }
    // Both ends of the range are themselves accepted, and the field keeps showing the number as
    // typed.
    for (const auto& [typed, expected] : {std::pair("65535", 65535), std::pair("1", 1)}) {
        retype(port, typed);
        EXPECT_EQ(absolute->port(), expected) << typed;
        EXPECT_EQ(port->text(), typed);
    }
}

// The whole way through the application: main window, settings window, document and a running
// network model. The join report comes from the handler here, not from the test.
class AbsoluteConnectionSettingsWindowTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        emptySupportRoot();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->loadDeviceSettings();
        coordinator->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands = std::make_unique<SettingsDocumentCommands>(*coordinator, picker);
        window = std::make_unique<MainWindow>(*coordinator, *scene, *commands);
        window->show();
        // A fatal failure here ends SetUp and skips the test body, but GoogleTest still runs
        // TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The test counts on an empty list: it expects exactly one connection after the add menu
        // is used and takes the first handler of the kind as its own. Emptying before the network
        // model starts means no earlier connection is there for it to run.
        coordinator->portableSettings()->setConnections({});
        coordinator->networkModel()->start();
    }
    void TearDown() override {
        // Taken down against the order of construction: the window was given the commands, the
        // scene and the coordinator, and the commands were given the coordinator. The short spin
        // after stop lets queued events run while the coordinator still exists.
        window.reset();
        commands.reset();
        scene.reset();
        coordinator->stop(true);
        spinFor(20ms);
        coordinator.reset();
        emptySupportRoot();
        DesktopHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    // Declared ahead of the commands that are given it in SetUp. TearDown does not reset it; it
    // lasts as long as the fixture.
    ScriptedFilePicker picker;
    std::unique_ptr<SettingsDocumentCommands> commands;
    std::unique_ptr<MainWindow> window;
};

TEST_F(AbsoluteConnectionSettingsWindowTest, AConnectionFromTheAddMenuFollowsItsEditorToTheRunningHandler) {
    PortableSettings& document = *coordinator->portableSettings();
    NetworkModel& network = *coordinator->networkModel();
    // Chosen before the settings window opens, so that the connections page is the one it comes up
    // with.
    scene->setSettingsSidebarItem(SettingsRootItem::connections);
    window->menus()->settingsAction()->trigger();
    SettingsHome* settings = window->settingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    auto* list = qobject_cast<SettingsConnections*>(settings->pageViews(SettingsRootItem::connections).content);
    auto* detail = qobject_cast<SettingsConnectionsDetail*>(settings->pageViews(SettingsRootItem::connections).detail);
    ASSERT_TRUE(list && detail);

    QAction* add = list->addButton()->addMenu()->action(ConnectionKind::absolute);
    ASSERT_NE(add, nullptr);
    add->trigger();
    ASSERT_EQ(document.connections().size(), 1u);
    auto absolute = std::dynamic_pointer_cast<AbsoluteConnection>(document.connections().front().connection);
    ASSERT_TRUE(absolute);
    EXPECT_TRUE(absolute->enabled());
    // The editor is rebuilt with each run of the handler: always the one shown.
    auto form = [&]() -> AbsoluteConnectionEditor* {
        // Both steps can give null: no editor may be on show, or its form may belong to another
        // kind. The polls below check for that, and the form is fetched anew after a wait instead
        // of being kept in a variable.
        auto* shown = detail->editor();
        return shown ? qobject_cast<AbsoluteConnectionEditor*>(shown->form()) : nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return form() != nullptr; }, 2s));
    EXPECT_EQ(detail->editor()->title(), localized("CONNECTION_ABSOLUTE_TITLE"));

    // The interface from the row's list, the port typed: once the pause is
    // over the handler joins the group there.
    form()->interfaceRow()->openPopover();
    // The list has to offer an entry named en-kt0; without one the wait runs out after ten seconds
    // and the test stops. The pointer is used directly after the wait succeeds, before more events
    // can rebuild the list.
    NetworkInterfaceView* kt0 = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (auto* entry : form()->interfaceRow()->list()->entries())
                if (entry->chosenName() == QLatin1String("en-kt0")) kt0 = entry;
            return kt0 != nullptr;
        },
        10s));
    kt0->click();
    EXPECT_EQ(absolute->interface(), "en-kt0");
    // Asked for at run time, so the test does not depend on a fixed port being unused. The
    // multicast group is left at its default, which is where the datagram is sent later.
    const auto port = test::freeUdpPort();
    retype(form()->portRow()->field()->lineEdit(), QString::number(port));
    EXPECT_EQ(absolute->port(), port);

    // Looks the handler up again on each call, since an edit can replace it with a new run. An
    // empty list gives null, and the first entry is the right one because the document holds a
    // single connection.
    auto handler = [&]() -> std::shared_ptr<AbsoluteConnectionHandler> {
        const auto handlers = network.handlers(ConnectionKind::absolute);
        return handlers.empty() ? nullptr : std::dynamic_pointer_cast<AbsoluteConnectionHandler>(handlers.front());
    };
    // The test does not call setMulticastReady here, so green can come only from the running
    // handler's own report.
    ASSERT_TRUE(spinUntil(
        [&] {
            auto* shown = form();
            return shown && shown->multicastRow()->indicator()->state().tone == Tone::green;
        },
        10s))
        << "the handler never reported the join";
    test::MulticastSender sender("192.0.2.1");
    const std::string datagram = R"({"absoluteMotionControl":"AMC","currentCue":{"number":"7","label":"Fly in"}})";
    ASSERT_TRUE(spinUntil(
        [&] {
            // Sent again on each poll: UDP neither confirms nor repeats a datagram, so one lost on
            // the way would otherwise fail the test.
            sender.send("236.14.14.14", port, datagram);
            // The shared pointer is held in a local, so the handler tested for null is the same
            // one whose state is read, and it stays alive meanwhile.
            const auto running = handler();
            return running && running->state().cue.has_value();
        },
        10s))
        << "no datagram reached the handler on the port typed";
    EXPECT_EQ(handler()->state().cue->currentCueNumber, QStringLiteral("7"));

    // Switched off in the editor: the handler closes its socket, the dot
    // greys (the last join's result stays with the connection).
    QTest::mouseClick(form()->enabledSection()->enabledRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(absolute->enabled());
    // Switching off leaves the handler in the network model's list; what ends is its listening,
    // and that is why the socket is asked and not the list.
    EXPECT_TRUE(spinUntil([&] { return !handler()->udpServer().isListening(); }, 10s));
    EXPECT_TRUE(spinUntil(
        [&] {
            auto* shown = form();
            return shown && shown->multicastRow()->indicator()->state().tone == Tone::secondary;
        },
        2s));
}

} // namespace
} // namespace kestrin
