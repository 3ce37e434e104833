// The main-window sidebar: which sections show, their expansion kept in the
// scene model (and its saved navigation state), the settings request of a
// row and the unsaved-changes footer.
#include "views/main/MainSidebar.h"
#include "views/main/ConnectionStatusItem.h"
#include "views/main/ConnectionsStatus.h"
#include "views/main/MainSidebarSection.h"
#include "views/widgets/common/FileInformation.h"

#include "app/ui/SceneViewModel.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/PortableSettings.h"

#include "support/FakeConnection.h"
#include "support/Fixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

class MainSidebarTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        scene = std::make_unique<SceneViewModel>(navigationFile(), nullptr);
        sidebar = std::make_unique<MainViewSidebar>(settings, *scene, device);
        sidebar->resize(260, 600);
        sidebar->show();
    }

    std::filesystem::path navigationFile() const { return folder() / "DeviceNavigation.dat"; }

    std::shared_ptr<test::FakeConnection> add(ConnectionStatus status, bool enabled = true) {
        auto connection = makeConnection<test::FakeConnection>(ConnectionKind::eos, enabled, "Desk");
        connection->info().setStatus(status);
        auto list = settings.connections();
        list.push_back({connection});
        settings.setConnections(list);
        return connection;
    }

    // As the handler does: the switch, then the status it writes.
    static void setEnabled(test::FakeConnection& connection, bool enabled) {
        connection.setEnabled(enabled);
        connection.info().setStatus(enabled ? ConnectionStatus::listening() : ConnectionStatus::disabled());
    }

    PortableSettings settings;
    DeviceSettings device;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<MainViewSidebar> sidebar;
};

TEST_F(MainSidebarTest, SectionsShowWhileOneOfTheirElementsIsEnabled) {
    EXPECT_FALSE(sidebar->captureSection()->isHidden());
    EXPECT_TRUE(sidebar->connectionsSection()->isHidden());
    EXPECT_TRUE(sidebar->actionsConnectionsSection()->isHidden());

    auto off = add(ConnectionStatus::disabled(), false);
    EXPECT_TRUE(sidebar->connectionsSection()->isHidden());
    setEnabled(*off, true);
    EXPECT_FALSE(sidebar->connectionsSection()->isHidden());
    setEnabled(*off, false);
    EXPECT_TRUE(sidebar->connectionsSection()->isHidden());

    auto source = makeConnection<OSCActionsConnection>();
    source->info().setStatus(ConnectionStatus::listening());
    settings.setActionsConnections({source});
    EXPECT_FALSE(sidebar->actionsConnectionsSection()->isHidden());
    settings.setActionsConnections({});
    EXPECT_TRUE(sidebar->actionsConnectionsSection()->isHidden());
}

TEST_F(MainSidebarTest, ExpansionLivesInTheSceneModelAndSurvivesTheSectionGoing) {
    auto connection = add(ConnectionStatus::listening());
    auto* section = sidebar->connectionsSection();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_TRUE(sidebar->connectionsStatus()->isVisibleTo(section));

    QTest::mouseClick(section->disclosureButton(), Qt::LeftButton);
    EXPECT_FALSE(scene->isMainViewSidebarConnectionsSectionExpanded());
    EXPECT_FALSE(section->isExpanded());
    EXPECT_FALSE(sidebar->connectionsStatus()->isVisibleTo(section));
    // The actions flag is its own.
    EXPECT_TRUE(scene->isMainViewSidebarActionsConnectionsSectionExpanded());

    setEnabled(*connection, false);
    EXPECT_TRUE(section->isHidden());
    setEnabled(*connection, true);
    EXPECT_FALSE(section->isHidden());
    EXPECT_FALSE(section->isExpanded());

    // Set elsewhere (a restored navigation state): the section follows.
    scene->setIsMainViewSidebarConnectionsSectionExpanded(true);
    EXPECT_TRUE(section->isExpanded());
}

TEST_F(MainSidebarTest, CollapsedSectionsComeBackCollapsedAfterARestart) {
    add(ConnectionStatus::listening());
    auto source = makeConnection<OSCActionsConnection>();
    source->info().setStatus(ConnectionStatus::listening());
    settings.setActionsConnections({source});
    QTest::mouseClick(sidebar->actionsConnectionsSection()->disclosureButton(), Qt::LeftButton);
    scene->saveNavigationState();

    SceneViewModel restored(navigationFile(), nullptr);
    restored.restoreNavigationState();
    MainViewSidebar next(settings, restored, device);
    EXPECT_TRUE(next.connectionsSection()->isExpanded());
    EXPECT_FALSE(next.actionsConnectionsSection()->isExpanded());
}

TEST_F(MainSidebarTest, DoubleClickShowsTheRowsSettingsEntry) {
    auto first = add(ConnectionStatus::connected());
    auto second = add(ConnectionStatus::connected());
    auto source = makeConnection<OSCActionsConnection>();
    source->info().setStatus(ConnectionStatus::listening());
    settings.setActionsConnections({source});
    QSignalSpy opened(sidebar.get(), &MainViewSidebar::settingsWindowRequested);

    QTest::mouseDClick(sidebar->connectionsStatus()->items()[1], Qt::LeftButton);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(scene->settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_EQ(scene->settingsConnectionsItems(),
              (std::set<SettingsConnectionsItem>{SettingsConnectionsItem::connection(second->id())}));

    QTest::mouseDClick(sidebar->actionsConnectionsStatus()->items()[0], Qt::LeftButton);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(scene->settingsSidebarItem(), SettingsRootItem::actions);
    EXPECT_EQ(scene->settingsActionsItems(),
              (std::set<SettingsActionsItem>{SettingsActionsItem::connection(source->id())}));
    // The connections page keeps its own selection.
    EXPECT_EQ(scene->settingsConnectionsItems().size(), 1u);

    // For a person to look at: a split pill with the badge, the other pill
    // colours, a hostile name drawn as its characters, and the footer.
    first->info().setControlStatus(ConnectionStatus::disconnected());
    first->info().setCuePhotoEnabled(true);
    second->info().setName("<b>x</b><img src=\"/etc/hostname\">");
    second->info().setStatus(ConnectionStatus::connectedErrors("late"));
    add(ConnectionStatus::initialized())->info().setName("Lights");
    source->info().setName("Remote");
    device.setNeedsSave(true);
    QTest::qWait(50);
    const QString picture = QString::fromUtf8(KESTRIN_TEST_OUTPUT_DIR) + "/main-sidebar.png";
    EXPECT_TRUE(sidebar->grab().save(picture));
}

TEST_F(MainSidebarTest, FooterShowsWhileTheShowHasUnsavedChanges) {
    auto* footer = sidebar->fileInformation();
    auto* note = footer->note();
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(footer->maximumHeight(), 0);
    device.setNeedsSave(true);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), localized("SETTINGS_FILE_UNSAVED_INFO"));
    // It slides in to its full height, and out to none.
    QTRY_COMPARE_WITH_TIMEOUT(footer->maximumHeight(), QWIDGETSIZE_MAX, 5000);
    EXPECT_GE(footer->height(), note->fontMetrics().height());
    device.setNeedsSave(false);
    QTRY_VERIFY_WITH_TIMEOUT(note->isHidden(), 5000);
    EXPECT_EQ(footer->height(), 0);
}

} // namespace
} // namespace kestrin
