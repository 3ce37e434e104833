// The QLab connection editor over a connection of the running document: the
// host and port wait while the server is found by discovery, the passcode
// stays masked and out of the log, the port refuses what is no port, and the
// shared-workspace warning follows the other QLab connections. The workspace
// picker's entries and version note over found and typed servers.
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabConnectionEditor.h"
#include "families/qlab/views/QLabWorkspaceSelector.h"
#include "support/LogLines.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"

#include <QCheckBox>
#include <QLabel>

namespace kestrin {
namespace {

using Entry = QLabWorkspaceEntry;

class QLabConnectionEditorTest : public test::ConnectionEditorTest<QLabConnection, QLabConnectionEditor> {
protected:
    void prepare(QLabConnection& c) override {
        c.setHostname(QStringLiteral("127.0.0.1"));
        c.setPort(53001);
    }
    std::shared_ptr<QLabConnection> another(bool enabled, const QLabWorkspaceGlobalID& id) {
        auto other = std::dynamic_pointer_cast<QLabConnection>(document->addConnection(ConnectionKind::qLab));
        EXPECT_TRUE(other);
        other->setEnabled(enabled);
        other->setWorkspaceId(id);
        QCoreApplication::processEvents();
        return other;
    }
    bool warned() const { return editor->sharedWorkspaceWarning()->isVisibleTo(editor.get()); }
};

TEST_F(QLabConnectionEditorTest, DiscoveryAndPasscodeSwitchesDisableTheirFieldsButKeepTheirTexts) {
    connection->setNeedsPasscode(false);
    connection->setPasscode(QStringLiteral("2468"));
    settle();
    edits->clear();
    open();
    EXPECT_TRUE(connection->serverDiscovery());
    EXPECT_FALSE(editor->hostRow()->isEnabled());
    EXPECT_FALSE(editor->portRow()->isEnabled());
    EXPECT_EQ(editor->hostRow()->field()->lineEdit()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(editor->passcodeField()->isEnabled());
    EXPECT_EQ(editor->passcodeField()->text(), QStringLiteral("2468"));
    EXPECT_EQ(edits->count(), 0) << "showing the editor wrote the connection";

    QTest::mouseClick(editor->serverDiscoveryRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(connection->serverDiscovery());
    EXPECT_TRUE(editor->hostRow()->isEnabled());
    EXPECT_TRUE(editor->portRow()->isEnabled());
    EXPECT_EQ(editor->hostRow()->field()->lineEdit()->text(), QStringLiteral("127.0.0.1"));

    QTest::mouseClick(editor->passcodeSwitch(), Qt::LeftButton);
    EXPECT_TRUE(connection->needsPasscode());
    EXPECT_TRUE(editor->passcodeField()->isEnabled());
    EXPECT_EQ(connection->passcode(), QStringLiteral("2468"));
}

TEST_F(QLabConnectionEditorTest, PortFieldStoresOnlyWholePortNumbers) {
    connection->setServerDiscovery(false);
    settle();
    open();
    struct Case { const char* text; std::int64_t stored; };
    for (const Case& c : {Case{"0", 53001}, Case{"70000", 53001}, Case{"53k", 53001}, Case{"53002", 53002}}) {
        retype(editor->portRow()->field()->lineEdit(), QString::fromLatin1(c.text));
        EXPECT_EQ(connection->port(), c.stored) << c.text;
    }
}

TEST_F(QLabConnectionEditorTest, PasscodeIsMaskedAndNeverLogged) {
    connection->setNeedsPasscode(true);
    settle();
    open();
    const auto before = test::appLines().size();
    const QString secret = QStringLiteral("90417");
    retype(editor->passcodeField(), secret);
    EXPECT_EQ(connection->passcode(), secret);
    EXPECT_EQ(editor->passcodeField()->echoMode(), QLineEdit::Password);
    EXPECT_NE(editor->passcodeField()->displayText(), secret);
    EXPECT_NE(editor->passcodeField()->accessibleName(), secret);
    settle();
    EXPECT_TRUE(test::appLinesSince(before, secret.toStdString()).empty());
}

TEST_F(QLabConnectionEditorTest, SharedWorkspaceWarningFollowsTheOtherEnabledConnections) {
    const QUuid uuid = QUuid::createUuid();
    const QLabWorkspaceGlobalID found{QLabServerOrigin::discovered(QStringLiteral("Booth")), uuid};
    connection->setWorkspaceId(found);
    settle();
    open();
    EXPECT_FALSE(warned());

    // Same UUID, other origins: not the same workspace.
    another(true, {QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), 53000), uuid});
    another(true, {QLabServerOrigin::discovered(QStringLiteral("Spare")), uuid});
    EXPECT_FALSE(warned());

    auto twin = another(false, found);
    EXPECT_FALSE(warned()) << "a disabled connection counts";
    twin->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warned());
    // The edited connection's own switch plays no part.
    connection->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warned());
    connection->setEnabled(true);
    twin->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(warned());
    EXPECT_TRUE(QLabConnectionEditor::isWorkspaceShared(*document, *twin)) << "the switched-off one still warns";
}

TEST_F(QLabConnectionEditorTest, TwoUnassignedConnectionsWarnEachOther) {
    open();
    auto other = another(true, QLabWorkspaceGlobalID::unassigned());
    connection->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(warned());
    EXPECT_TRUE(QLabConnectionEditor::isWorkspaceShared(*document, *other));
}

// ---- The workspace picker ----

QLabReplyWorkspace record(const QUuid& id, const char* name, const char* version) {
    QLabReplyWorkspace reply;
    reply.id = id;
    reply.displayName = QString::fromLatin1(name);
    reply.version = QString::fromLatin1(version);
    return reply;
}

class QLabWorkspaceSelectorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        connection = makeQLabConnection();
        service = QLabService::make();
        booth = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Booth"), QStringLiteral("127.0.0.1"), 9));
        booth->applyWorkspaces({record(show, "Show", "5.4.1"), record(old, "Old", "5.2.0"),
                                record(rehearsal, "Rehearsal", "5.3.2")});
        legacy = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Legacy"), QStringLiteral("127.0.0.1"), 9));
        legacy->applyWorkspaces({record(QUuid::createUuid(), "Ancient", "4.9.0")});
    }
    std::vector<Entry> entries() const {
        return qLabConnectionWorkspaceEntries(*connection, {service->discoveredServers(), service->subscribedServers(),
                                                            service->discoveredSupportedWorkspaceIds()});
    }
    QLabWorkspaceGlobalID idOf(const QUuid& uuid) const { return {QLabServerOrigin::discovered(QStringLiteral("Booth")), uuid}; }
    static Entry choice(const char* key_or_text, const QLabWorkspaceGlobalID& tag, bool key = false) {
        return {Entry::Kind::choice, key ? localized(key_or_text) : QString::fromLatin1(key_or_text), tag};
    }
    static Entry divider() { return {Entry::Kind::divider, {}, {}}; }

    const QUuid show = QUuid::createUuid(), old = QUuid::createUuid(), rehearsal = QUuid::createUuid();
    std::shared_ptr<QLabConnection> connection;
    std::shared_ptr<QLabService> service;
    std::shared_ptr<QLabServer> booth, legacy;
};

TEST_F(QLabWorkspaceSelectorTest, FoundServersOfferTheirSupportedWorkspacesUnderTheirNames) {
    const auto& none = QLabWorkspaceGlobalID::unassigned();
    const std::vector<Entry> expected{choice("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL", none, true), divider(),
                                      {Entry::Kind::header, QStringLiteral("Booth"), {}}, choice("Show", idOf(show)),
                                      choice("Rehearsal", idOf(rehearsal))};
    EXPECT_EQ(entries(), expected) << "the 5.2 workspace and the server of 4.9 only add nothing";

    // Nothing found: none and one divider, none chosen.
    auto bare = QLabService::make();
    QLabConnectionWorkspaceSelector empty(*connection, bare);
    ASSERT_EQ(empty.entries().size(), 2u);
    EXPECT_EQ(empty.picker()->currentIndex(), 0);
    EXPECT_FALSE(empty.versionNote()->isVisibleTo(&empty));
}

TEST_F(QLabWorkspaceSelectorTest, AStoredWorkspaceThatCannotBeFollowedStaysChosenAsMissing) {
    struct Case { const char* name; QLabWorkspaceGlobalID stored; bool note; };
    const std::vector<Case> cases{
        {"server gone", {QLabServerOrigin::discovered(QStringLiteral("Gone")), QUuid::createUuid()}, false},
        {"found but 5.2", idOf(old), true},
    };
    for (const auto& c : cases) {
        connection->setWorkspaceId(c.stored);
        const auto list = entries();
        ASSERT_GE(list.size(), 4u) << c.name;
        EXPECT_EQ(list[2], choice("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL", c.stored, true)) << c.name;
        EXPECT_EQ(list[3], divider()) << c.name;
        QLabConnectionWorkspaceSelector selector(*connection, service);
        EXPECT_EQ(selector.picker()->currentText(), localized("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL")) << c.name;
        EXPECT_EQ(selector.versionNote()->isVisibleTo(&selector), c.note) << c.name;
    }
    // Another choice writes its tag, and the missing entry goes; the name stays.
    connection->info().setName(QStringLiteral("Kept"));
    QLabConnectionWorkspaceSelector selector(*connection, service);
    const int index = selector.picker()->findText(QStringLiteral("Rehearsal"));
    ASSERT_GE(index, 0);
    selector.picker()->setCurrentIndex(index);
    Q_EMIT selector.picker()->activated(index);
    EXPECT_EQ(connection->workspaceId(), idOf(rehearsal));
    EXPECT_EQ(selector.picker()->findText(localized("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL")), -1);
    EXPECT_TRUE(selector.versionNote()->isVisibleTo(&selector)) << "5.3.2 is below the recommended version";
    EXPECT_NE(selector.versionNote()->text().indexOf(QStringLiteral("5.4.0")), -1);
    EXPECT_EQ(connection->info().name(), QStringLiteral("Kept"));

    const int unassigned = selector.picker()->findText(localized("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL"));
    Q_EMIT selector.picker()->activated(unassigned);
    EXPECT_EQ(connection->workspaceId(), QLabWorkspaceGlobalID::unassigned());
    EXPECT_EQ(connection->info().name(), QStringLiteral("Kept"));
}

TEST_F(QLabWorkspaceSelectorTest, VersionNoteShowsBelowTheRecommendedVersionOnly) {
    struct Case { const char* version; bool note; };
    for (const Case& c : {Case{"6.0", false}, Case{"5.4.1", false}, Case{"5.4.0 b9", false}, Case{"5.3.2", true},
                          Case{"4.9", true}}) {
        const auto workspace = QLabWorkspace::make(booth->endpoint(), booth->origin(),
                                                   record(QUuid::createUuid(), "W", c.version), {});
        EXPECT_EQ(qLabRecommendedVersionNote(workspace.get()).has_value(), c.note) << c.version;
    }
    EXPECT_FALSE(qLabRecommendedVersionNote(nullptr));
}

TEST_F(QLabWorkspaceSelectorTest, TypedServerOffersItsWorkspacesOnlyWhileSubscribed) {
    connection->setServerDiscovery(false);
    connection->setHostname(QStringLiteral("127.0.0.1"));
    connection->setPort(9);
    const QLabWorkspaceGlobalID stored{QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), 9), QUuid::createUuid()};
    connection->setWorkspaceId(stored);
    {
        // Not subscribed: the none entry alone, and nothing chosen.
        EXPECT_EQ(entries().size(), 1u);
        QLabConnectionWorkspaceSelector selector(*connection, service);
        EXPECT_EQ(selector.picker()->currentIndex(), -1);
        EXPECT_EQ(connection->workspaceId(), stored) << "showing the picker wrote the workspace";
    }
    service->subscribeServer(*connection);
    const auto server = service->subscribedServer(*connection->endpoint());
    ASSERT_TRUE(server);
    const QUuid listed = QUuid::createUuid();
    server->applyWorkspaces({record(listed, "Typed Show", "5.4.0"), record(QUuid::createUuid(), "Too Old", "5.1.0")});
    const std::vector<Entry> expected{
        choice("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL", QLabWorkspaceGlobalID::unassigned(), true), divider(),
        choice("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL", stored, true), divider(),
        choice("Typed Show", {QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), 9), listed})};
    EXPECT_EQ(entries(), expected);
    service->releaseServer(*connection);
}

} // namespace
} // namespace kestrin
