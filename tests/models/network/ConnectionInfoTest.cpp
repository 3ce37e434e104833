#include "foundation/MainQueue.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/EquatableConnection.h"
#include "models/settings/PortableSettings.h"
#include "support/FakeConnection.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using S = ConnectionStatus;

class RecordingSettings : public PortableSettings {
public:
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) override {
        applied.push_back(connection->id());
    }
    void reconfigureWidgets(const QUuid& connectionId) override { reconfigured.push_back(connectionId); }
    std::vector<QUuid> applied;
    std::vector<QUuid> reconfigured;
};

using test::FakeConnection;

// A new record of a kind that has no family yet: disabled, named after its kind.
std::shared_ptr<FakeConnection> newRecord() {
    return makeConnection<FakeConnection>(ConnectionKind::sts, false, title(ConnectionKind::sts).resolvedEnglish());
}

class ConnectionInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = newRecord();
        connection->setPortableSettings(&settings);
        auto& info = connection->info();
        QObject::connect(&info, &ConnectionInfo::nameChanged, [this] { ++nameNotices; });
        QObject::connect(&info, &ConnectionInfo::statusChanged, [this] { ++statusNotices; });
        QObject::connect(&info, &ConnectionInfo::controlStatusChanged, [this] { ++controlNotices; });
        QObject::connect(&info, &ConnectionInfo::cuePhotoEnabledChanged, [this] { ++cuePhotoNotices; });
    }

    RecordingSettings settings;
    std::shared_ptr<FakeConnection> connection;
    int nameNotices = 0;
    int statusNotices = 0;
    int controlNotices = 0;
    int cuePhotoNotices = 0;
};

TEST_F(ConnectionInfoTest, NewRecordIsDisabledAndNamedAfterTheKind) {
    const auto& info = connection->info();
    EXPECT_EQ(info.status(), S::disabled());
    EXPECT_EQ(info.name(), title(ConnectionKind::sts).resolvedEnglish());
    EXPECT_FALSE(info.controlStatus().has_value());
    EXPECT_FALSE(info.cuePhotoEnabled().has_value());
    EXPECT_EQ(info.connection(), connection);
    EXPECT_FALSE(info.runningId().isNull());
}

TEST_F(ConnectionInfoTest, StatusWritesNotifyAndReconfigureOnlyOnRealChange) {
    // Each write with whether it is a change.
    const std::pair<S, bool> writes[] = {
        {S::disabled(), false},
        {S::initialized(), true},
        {S::listening(), true},
        {S::listening(), false},
        {S::disconnected("refused", true), true},
        {S::disconnected("refused", true), false},
        {S::disconnected("refused", false), true}, // showError alone differs
        {S::disconnected(), true},
        {S::connectedErrors(), true},
        {S::connectedErrors("x"), true},
        {S::connectedErrors("x"), false},
        {S::connected(), true},
    };
    int expected = 0;
    for (const auto& [status, change] : writes) {
        connection->info().setStatus(status);
        expected += change ? 1 : 0;
        EXPECT_EQ(statusNotices, expected) << plainText(status);
        EXPECT_EQ(connection->info().status(), status);
    }
    ASSERT_EQ(settings.reconfigured.size(), static_cast<std::size_t>(expected));
    for (const auto& id : settings.reconfigured) EXPECT_EQ(id, connection->id());
}

TEST_F(ConnectionInfoTest, ControlStatusAndCuePhotoNotifyOnlyOnChangeAndReconfigureNothing) {
    connection->info().setControlStatus(std::nullopt);
    EXPECT_EQ(controlNotices, 0);
    connection->info().setControlStatus(S::connected());
    connection->info().setControlStatus(S::connected());
    EXPECT_EQ(controlNotices, 1);
    connection->info().setControlStatus(std::nullopt);
    EXPECT_EQ(controlNotices, 2);
    EXPECT_EQ(connection->info().controlStatusLabel().key, "CONNECTION_COMMON_CONTROL_STATUS_UNKNOWN_LABEL");

    connection->info().setCuePhotoEnabled(std::nullopt);
    connection->info().setCuePhotoEnabled(false);
    connection->info().setCuePhotoEnabled(false);
    connection->info().setCuePhotoEnabled(true);
    EXPECT_EQ(cuePhotoNotices, 2);
    EXPECT_TRUE(settings.reconfigured.empty());
}

TEST_F(ConnectionInfoTest, RenameIsAppliedAndSavedOnceAfterTheQuietInterval) {
    connection->info().setName("Stage left");
    connection->info().setName("Stage left");
    EXPECT_EQ(nameNotices, 1);
    EXPECT_TRUE(settings.applied.empty()) << "debounced, not at once";
    ASSERT_TRUE(test::spinUntil([&] { return !settings.applied.empty(); }, 2000ms));
    test::spinFor(400ms);
    ASSERT_EQ(settings.applied.size(), 1u);
    EXPECT_EQ(settings.applied.front(), connection->id());
}

TEST_F(ConnectionInfoTest, CommonSettersHandOnlyRealChangesToTheDocument) {
    // One connection per setter, so that each one's delivery is told apart.
    struct Case {
        const char* what;
        std::function<void(Connection&)> same;
        std::function<void(Connection&)> changed;
        std::function<bool(const Connection&)> stored;
    };
    const Case cases[] = {
        {"enabled", [](Connection& c) { c.setEnabled(false); }, [](Connection& c) { c.setEnabled(true); },
         [](const Connection& c) { return c.enabled(); }},
        {"interface", [](Connection& c) { c.setInterface(""); }, [](Connection& c) { c.setInterface("en-kt0"); },
         [](const Connection& c) { return c.interface() == "en-kt0"; }},
        {"hostname", [](Connection& c) { c.setHostname(""); }, [](Connection& c) { c.setHostname("239.1.2.3"); },
         [](const Connection& c) { return c.hostname() == "239.1.2.3"; }},
    };
    std::vector<std::shared_ptr<FakeConnection>> connections;
    for (const auto& c : cases) {
        auto made = newRecord();
        made->setPortableSettings(&settings);
        c.same(*made);
        connections.push_back(made);
    }
    test::spinFor(Connection::interactionInterval + 100ms);
    EXPECT_TRUE(settings.applied.empty()) << "an equal value is stored silently";

    for (std::size_t i = 0; i < connections.size(); ++i) cases[i].changed(*connections[i]);
    ASSERT_TRUE(test::spinUntil([&] { return settings.applied.size() >= connections.size(); }, 2000ms));
    test::spinFor(Connection::interactionInterval + 100ms);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(cases[i].stored(*connections[i]));
        EXPECT_EQ(std::count(settings.applied.begin(), settings.applied.end(), connections[i]->id()), 1);
    }
}

TEST_F(ConnectionInfoTest, DebouncedChangeDoesNothingOnceTheDocumentIsGone) {
    auto document = std::make_unique<RecordingSettings>();
    connection->setPortableSettings(document.get());
    connection->notifySettingsChanged();
    document.reset();
    test::spinFor(500ms);
    EXPECT_EQ(connection->portableSettings(), nullptr);
    EXPECT_TRUE(settings.applied.empty());
}

TEST_F(ConnectionInfoTest, WriteFromAHandlerQueueArrivesOnMain) {
    bool notifiedOnMain = false;
    QObject::connect(&connection->info(), &ConnectionInfo::statusChanged,
                     [&] { notifiedOnMain = isMainThread(); });
    std::thread([info = &connection->info()] { info->setStatus(S::listening()); }).join();
    ASSERT_TRUE(test::spinUntil([&] { return statusNotices == 1; }, 2000ms));
    EXPECT_TRUE(notifiedOnMain);
    EXPECT_EQ(connection->info().status(), S::listening());
}

TEST(EquatableConnection, EqualOnlyForTheSameRunningRecord) {
    auto first = newRecord();
    auto sameStoredId = newRecord();
    sameStoredId->setId(first->id()); // as two decodes of one stored connection
    const EquatableConnection a{first};
    EXPECT_EQ(a, a);
    EXPECT_EQ(a, EquatableConnection{first});
    EXPECT_FALSE(a == EquatableConnection{sameStoredId});
    EXPECT_EQ(EquatableConnection{sameStoredId}.id(), a.id());
}

TEST(ConnectionTypeRegistry, FamilyEntryMakesAndDuplicates) {
    const auto previous = ConnectionTypeRegistry::registerType(
        ConnectionKind::sts,
        {[] { return std::shared_ptr<Connection>(newRecord()); },
         [](const Connection& other) {
             return std::shared_ptr<Connection>(
                 makeConnection<FakeConnection>(dynamic_cast<const FakeConnection&>(other)));
         }});

    auto made = ConnectionTypeRegistry::make(ConnectionKind::sts);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), ConnectionKind::sts);
    EXPECT_EQ(made->info().connection(), made);

    made->info().setName("Deck");
    dynamic_cast<FakeConnection&>(*made).port = 4321;
    auto copy = ConnectionTypeRegistry::duplicate(*made);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), made->id());
    EXPECT_NE(copy->info().runningId(), made->info().runningId());
    EXPECT_EQ(copy->info().name(), "Deck");
    EXPECT_EQ(dynamic_cast<FakeConnection&>(*copy).port, 4321);
    EXPECT_EQ(copy->info().connection(), copy);

    ConnectionTypeRegistry::restore(ConnectionKind::sts, previous);
    if (!previous) {
        EXPECT_EQ(ConnectionTypeRegistry::make(ConnectionKind::sts), nullptr);
    }
}

// Asks for nothing but to stop once its connection is gone.
class IdleHandler : public ConnectionHandlerOf<FakeConnection> {
public:
    using ConnectionHandlerOf::ConnectionHandlerOf;
    bool isStopRequired() override { return !typedConnection(); }
    bool isStartRequired() override { return false; }
    bool isRestartRequired() override { return false; }
    void restart() override {}
    void start() override {}
    void stop() override {}
    void refreshWidgets() override {}
};

TEST(ConnectionHandler, OwnIdentityAndTagDifferFromTheConnectionsAndOutliveIt) {
    auto connection = newRecord();
    const QUuid connectionId = connection->id();
    IdleHandler handler(connection, nullptr);
    IdleHandler other(connection, nullptr);
    EXPECT_NE(handler.id(), handler.connectionId());
    EXPECT_NE(handler.id(), other.id());
    EXPECT_FALSE(handler.hasReceivedData());
    const QString tag = midiInputTag(handler);
    EXPECT_EQ(tag, handler.id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_NE(tag, midiInputTag(other));
    connection.reset();
    EXPECT_EQ(handler.connection(), nullptr);
    EXPECT_EQ(handler.connectionId(), connectionId);
    EXPECT_TRUE(handler.isStopRequired());
}

} // namespace
} // namespace kestrin
