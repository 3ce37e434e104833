#include "support/NetworkModelFakes.h"

#include "models/network/ConnectionSettingsDelivery.h"

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeFamilies;
using test::spinFor;
using test::spinUntil;
using test::UDPFakeHandler;

// Edits go through the connection's debouncer and the document to the
// running handler, and each delivery schedules one save.
class ConnectionSettingsDeliveryTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        document->setSaveHandler([this] { ++saves; });
        connection = add(FakeFamilies::udpKind, true);
        // No revival in the way: only the settings step may restart here.
        model->setTiming({std::chrono::milliseconds(80), std::chrono::seconds(30)});
        model->start();
        handler = test::typedHandlers<UDPFakeHandler>(*model, FakeFamilies::udpKind).at(0);
        ASSERT_TRUE(spinUntil([&] { return handler->listening(); }, 2s));
    }

    // Past the connection's quiet interval and the document's save interval.
    void settle() { spinFor(PortableSettings::persistInterval + 200ms); }

    std::shared_ptr<test::FakeConnection> connection;
    std::shared_ptr<UDPFakeHandler> handler;
    int saves = 0;
};

TEST_F(ConnectionSettingsDeliveryTest, DisablingClosesTheSocketAndEnablingRestartsIt) {
    connection->setEnabled(false);
    connection->notifySettingsChanged();
    settle();
    EXPECT_FALSE(handler->listening());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(handler->restarts, 0);
    EXPECT_EQ(saves, 1);

    connection->setEnabled(true);
    connection->notifySettingsChanged();
    settle();
    EXPECT_TRUE(spinUntil([&] { return handler->listening(); }, 2s));
    EXPECT_EQ(handler->restarts, 1);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(saves, 2);
}

TEST_F(ConnectionSettingsDeliveryTest, HostChangeOnlyRejoinsAndRestartsNothing) {
    connection->setHostname("239.1.2.3");
    // A burst of edits is one delivery.
    connection->notifySettingsChanged();
    connection->notifySettingsChanged();
    settle();
    EXPECT_EQ(handler->hosts(), std::vector<QString>{"239.1.2.3"});
    EXPECT_EQ(handler->restarts, 0);
    EXPECT_TRUE(handler->listening());
    EXPECT_EQ(saves, 1);
}

TEST_F(ConnectionSettingsDeliveryTest, NothingIsAppliedOrSavedWhileAShowLoads) {
    document->setLoadingShow(true);
    connection->setEnabled(false);
    deliverSettingsChange(connection, *document);
    settle();
    EXPECT_TRUE(handler->listening());
    EXPECT_TRUE(handler->hosts().empty());
    EXPECT_EQ(saves, 0);
}

TEST_F(ConnectionSettingsDeliveryTest, ConnectionWithoutHandlerIsLeftAlone) {
    auto orphan = makeConnection<test::FakeConnection>(FakeFamilies::udpKind, false);
    orphan->info().setStatus(ConnectionStatus::listening());
    orphan->setPortableSettings(document);
    orphan->notifySettingsChanged();
    settle();
    EXPECT_EQ(orphan->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(saves, 1);
}

TEST_F(ConnectionSettingsDeliveryTest, DocumentGoneBeforeDeliveryGetsNothing) {
    auto other = std::make_unique<PortableSettings>();
    int otherSaves = 0;
    other->setSaveHandler([&] { ++otherSaves; });
    // The connection's own debounced edit goes to that document too.
    connection->setPortableSettings(other.get());
    connection->setEnabled(false);
    deliverSettingsChange(connection, *other);
    other.reset();
    settle();
    EXPECT_TRUE(handler->listening());
    EXPECT_EQ(otherSaves, 0);
}

} // namespace
} // namespace kestrin
