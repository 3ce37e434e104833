// The found QLab workspaces on the connections screen: the captions and menu
// titles of every version, and, over the real avahi-daemon of the test
// namespace, a fake QLab server advertised with avahi-publish showing up in
// the add submenu, in the list under a QLab connection's form and in its
// workspace picker; choosing it adds (or points) a connection at it.
#include "app/ui/SceneViewModel.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabTexts.h"
#include "families/qlab/model/QLabVersion.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabConnectionEditor.h"
#include "families/qlab/views/QLabDiscoveryViews.h"
#include "families/qlab/views/QLabWorkspaceSelector.h"
#include "platform/AvahiPublisher.h"
#include "support/ChildProcess.h"
#include "support/peers/FakeQLabServer.h"
#include "views/connections/ConnectionEditorTest.h"

#include <QLabel>
#include <QPushButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

TEST(QLabDiscoveryTexts, VersionCaptionsAndMenuTitlesSayWhatAWorkspaceLacks) {
    struct Case {
        const char* version;
        const char* caption;
        const char* menuTitle;
        bool usable;
    };
    const std::vector<Case> cases{
        {"5.2.9", "v5.2.9 (v5.3.0+ required)", "Show v5.2.9 (v5.3.0+ required)", false},
        {"5.3.1", "v5.3.1 (v5.4.0+ recommended for improved performance)", "Show v5.3.1", true},
        {"5.4.0", "v5.4.0", "Show v5.4.0", true},
        {"6.0", "v6.0.0", "Show v6.0.0", true},
        {"5.3.0 6107", "v5.3.0 6107 (v5.4.0+ recommended for improved performance)", "Show v5.3.0 6107", true},
    };
    const auto endpoint = QLabEndpoint::service(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), 9);
    for (const auto& c : cases) {
        const auto version = QLabVersion::parsing(QString::fromLatin1(c.version));
        EXPECT_EQ(QLabWorkspacesListItem::versionText(version).toStdString(), c.caption);
        EXPECT_EQ(QLabWorkspacesMenuItem::title(QStringLiteral("Show"), version).toStdString(), c.menuTitle);
        QLabReplyWorkspace reply;
        reply.id = QUuid::createUuid();
        reply.displayName = QStringLiteral("Show");
        reply.version = QString::fromLatin1(c.version);
        const auto workspace = QLabWorkspace::make(endpoint, QLabServerOrigin::discovered(QStringLiteral("Booth")), reply, {});
        EXPECT_EQ(QLabWorkspacesMenuItem(*workspace, true).isEnabled(), c.usable) << c.version;
        EXPECT_FALSE(QLabWorkspacesMenuItem(*workspace, false).isEnabled()) << "a full document takes no more";
        QLabWorkspacesListItem row(workspace, nullptr, nullptr);
        EXPECT_EQ(row.useButton()->isEnabled(), c.usable) << c.version;
        EXPECT_EQ(row.captionLabels().at(0)->text(), QString()) << "the server is gone";
        row.useButton()->click(); // without a connection: nothing happens, nothing breaks
    }
}

// Found servers given to the views directly, over the running document.
class QLabFoundServersViewsTest : public test::ConnectionEditorTest<QLabConnection, QLabConnectionEditor> {
protected:
    static QLabReplyWorkspace record(const QUuid& id, const char* name, const char* version) {
        QLabReplyWorkspace reply;
        reply.id = id;
        reply.displayName = QString::fromLatin1(name);
        reply.version = QString::fromLatin1(version);
        return reply;
    }
    // The rows shown; those replaced wait hidden for their deletion.
    static std::vector<QLabWorkspacesListItem*> shownRows(const QWidget& list) {
        std::vector<QLabWorkspacesListItem*> rows;
        for (auto* row : list.findChildren<QLabWorkspacesListItem*>())
            if (!row->isHidden()) rows.push_back(row);
        return rows;
    }
    std::shared_ptr<QLabService> service = QLabService::make();
};

TEST_F(QLabFoundServersViewsTest, ServersWithoutWorkspacesShowTheNoneTextsUntilTheyListSome) {
    auto server = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Empty Mac"), QStringLiteral("127.0.0.1"), 9));
    ASSERT_TRUE(server);
    QLabServersList list(service, connection.get());
    QLabServersMenu menu(*scene, *document, nullptr, service);
    EXPECT_NE(list.findChild<QLabel*>("qLabServersListNone"), nullptr);
    EXPECT_EQ(menu.title(), Texts::connectionQlabDiscoveredButtonTitle(0).resolved());
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->objectName(), QStringLiteral("qLabServersNone"));
    EXPECT_FALSE(menu.actions().front()->isEnabled());

    server->applyWorkspaces({record(QUuid::createUuid(), "Show & Tell", "5.4.0")});
    QCoreApplication::processEvents();
    EXPECT_EQ(shownRows(list).size(), 1u);
    EXPECT_EQ(menu.title(), Texts::connectionQlabDiscoveredButtonTitle(1).resolved());
    std::vector<QString> texts;
    for (auto* action : menu.actions()) texts.push_back(action->text());
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Empty Mac"), QStringLiteral("Show && Tell v5.4.0")}));
}

TEST_F(QLabFoundServersViewsTest, AFullDocumentDisablesTheEntriesButNotTheRowsUnderTheForm) {
    auto server = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), 9));
    const QUuid id = QUuid::createUuid();
    server->applyWorkspaces({record(id, "Show", "5.4.0")});
    QLabServersMenu menu(*scene, *document, nullptr, service);
    while (document->canAddConnection(ConnectionKind::qLab)) ASSERT_TRUE(document->addConnection(ConnectionKind::qLab));
    QCoreApplication::processEvents();
    auto* entry = qobject_cast<QLabWorkspacesMenuItem*>(menu.actions().back());
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isEnabled());
    const auto count = document->connections().size();
    EXPECT_FALSE(menu.add(entry->workspaceId())) << "the document took one more";
    EXPECT_EQ(document->connections().size(), count);

    QLabServersList list(service, connection.get());
    const auto rows = shownRows(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front()->useButton()->isEnabled());
    QTest::mouseClick(rows.front()->useButton(), Qt::LeftButton);
    EXPECT_EQ(connection->workspaceId(), (QLabWorkspaceGlobalID{QLabServerOrigin::discovered(QStringLiteral("Booth")), id}));
}

class QLabDiscoveryViewsTest : public test::ConnectionEditorTest<QLabConnection, QLabConnectionEditor> {
protected:
    void SetUp() override {
        ConnectionEditorTest::SetUp();
        ASSERT_TRUE(test::spinUntil([] { return AvahiPublisher::isAvailable(); }, 3000ms))
            << "avahi-daemon is not running: run the tests through the test namespace";
        workspace.name = showName.toStdString();
        workspace.version = "5.3.1";
        old.name = "Old Tour";
        old.version = "5.2.0";
        server.setWorkspaces({workspace, old});
        publisher = std::make_unique<test::Child>(std::vector<std::string>{
            "avahi-publish", "-s", serviceName.toStdString(), "_qlab._tcp", std::to_string(server.port())});
        ASSERT_TRUE(publisher->started()) << "avahi-publish (avahi-utils) must be installed";
        qLab = document->networkModel()->service<QLabService>();
        ASSERT_TRUE(qLab);
        // Only the QLab service browses: the rest of the application stays put.
        qLab->startWithNetwork(*document->networkModel());
    }
    void TearDown() override {
        if (qLab) qLab->stopWithNetwork();
        publisher.reset();
        ConnectionEditorTest::TearDown();
    }
    QLabWorkspaceGlobalID foundId() const { return {QLabServerOrigin::discovered(serviceName), workspace.id}; }
    bool found() const { return qLab->workspace(foundId()) != nullptr; }
    FoundDevicesMenu* makeMenu() {
        for (const auto& make : FoundDevicesViews::menuMakers())
            if (auto* menu = qobject_cast<QLabServersMenu*>(make(*scene, *document, nullptr))) return menu;
            else delete menu;
        return nullptr;
    }
    static QAction* entryNamed(QMenu& menu, const QString& text) {
        for (auto* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    // Unique to this run, so that tests side by side never see each other.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString serviceName = QStringLiteral("Booth QLab ") + suffix;
    const QString showName = QStringLiteral("Evening Show ") + suffix;
    test::FakeQLabServer server;
    test::FakeQLabWorkspace workspace;
    test::FakeQLabWorkspace old;
    std::unique_ptr<test::Child> publisher;
    std::shared_ptr<QLabService> qLab;
};

TEST_F(QLabDiscoveryViewsTest, AnAdvertisedServerIsListedAndChoosingItAddsAConnectionFollowingIt) {
    std::unique_ptr<FoundDevicesMenu> menu(makeMenu());
    ASSERT_TRUE(menu) << "QLab registered no submenu";
    // The daemon answers slowly while the whole suite keeps every core busy.
    ASSERT_TRUE(test::spinUntil([&] { return found(); }, 45000ms)) << "the advertised server was not found";
    QCoreApplication::processEvents();
    Q_EMIT menu->aboutToShow();

    EXPECT_EQ(menu->title(), Texts::connectionQlabDiscoveredButtonTitle(qLab->discoveredWorkspacesCount()).resolved());
    bool header = false;
    for (auto* action : menu->actions()) header = header || (action->isSeparator() && action->text() == serviceName);
    EXPECT_TRUE(header) << "the server's section";
    auto* entry = entryNamed(*menu, showName + QStringLiteral(" v5.3.1"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    auto* tooOld = entryNamed(*menu, QStringLiteral("Old Tour v5.2.0 (v5.3.0+ required)"));
    ASSERT_TRUE(tooOld);
    EXPECT_FALSE(tooOld->isEnabled());

    const auto before = document->connections().size();
    entry->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(document->connections().size(), before + 1);
    auto added = std::dynamic_pointer_cast<QLabConnection>(document->connections().back().connection);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->enabled());
    EXPECT_TRUE(added->serverDiscovery());
    EXPECT_EQ(added->workspaceId(), foundId());
    EXPECT_EQ(added->info().name(), showName);
    EXPECT_EQ(scene->settingsConnectionsItems(),
              (std::set<SettingsConnectionsItem>{SettingsConnectionsItem::connection(added->id())}));
}

TEST_F(QLabDiscoveryViewsTest, TheFormListsTheServersWorkspacesAndUsingOnePointsTheConnectionAtIt) {
    connection->info().setName(QStringLiteral("Mine"));
    connection->setServerDiscovery(false);
    const QLabWorkspaceGlobalID lost{QLabServerOrigin::discovered(QStringLiteral("Gone")), QUuid::createUuid()};
    connection->setServerDiscovery(true);
    connection->setWorkspaceId(lost);
    settle();
    open();
    const auto* section = FoundDevicesViews::sectionMaker(ConnectionKind::qLab);
    ASSERT_NE(section, nullptr);
    SettingsContext context{*coordinator, *scene, *document};
    std::unique_ptr<QWidget> list((*section)(context, *connection, nullptr));
    ASSERT_TRUE(dynamic_cast<QLabServersList*>(list.get()));
    ASSERT_TRUE(test::spinUntil([&] { return found(); }, 45000ms)) << "the advertised server was not found";
    QCoreApplication::processEvents();

    // The picker: the stored workspace stays, as missing, beside the found one.
    auto* picker = editor->workspaceSelector()->picker();
    EXPECT_EQ(picker->currentText(), localized("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL"));
    EXPECT_GE(picker->findText(showName), 0);
    EXPECT_EQ(picker->findText(QStringLiteral("Old Tour")), -1) << "a 5.2 workspace is not offered";
    EXPECT_EQ(connection->workspaceId(), lost) << "showing the picker wrote the workspace";

    QLabWorkspacesListItem* row = nullptr;
    for (auto* item : list->findChildren<QLabWorkspacesListItem*>())
        if (!item->isHidden() && item->nameLabel()->text() == showName) row = item;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->captionLabels().at(0)->text(), serviceName);
    EXPECT_EQ(row->captionLabels().at(1)->text(), QStringLiteral("v5.3.1 (v5.4.0+ recommended for improved performance)"));
    QTest::mouseClick(row->useButton(), Qt::LeftButton);
    EXPECT_EQ(connection->workspaceId(), foundId());
    EXPECT_EQ(connection->info().name(), showName);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->currentText(), showName);
    EXPECT_TRUE(editor->workspaceSelector()->versionNote()->isVisibleTo(editor.get())) << "5.3.1 is below 5.4";
}

} // namespace
} // namespace kestrin
