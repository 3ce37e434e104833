// The stored DiGiCo connection and its handler's life cycle, states and
// widget delivery.
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoConnectionHandler.h"
#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "foundation/StoredJson.h"
#include "support/peers/DiGiCoConsolePeer.h"
#include "models/network/NetworkModel.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>

#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using B = DiGiCoBusType;
using K = DiGiCoStateKey;

TEST(DiGiCoConnection, StoresItsSevenKeysReadsAnyPortAndRefusesWhatIsMissing) {
    auto connection = makeDiGiCoConnection();
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->hostname(), "192.168.2.100");
    EXPECT_EQ(connection->sendPort(), 9000);
    EXPECT_EQ(connection->receivePort(), 8000);
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
    connection->setEnabled(true);
    connection->setHostname("127.0.0.1");
    connection->setSendPort(9100);
    const auto json = connection->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "sendPort", "receivePort"}));
    const auto back = DiGiCoConnection::decode(json);
    EXPECT_EQ(back->id(), connection->id());
    EXPECT_EQ(back->sendPort(), 9100);
    EXPECT_EQ(back->info().status(), ConnectionStatus::initialized());

    for (const char* key : {"receivePort", "hostname", "enabled"}) {
        auto broken = json;
        broken.erase(key);
        EXPECT_THROW(DiGiCoConnection::decode(broken), StoredValueError) << key;
    }
    // Any stored integer reads as it is (the engine clamps it to a port); a
    // port of the wrong kind fails the read.
    for (const char* key : {"sendPort", "receivePort"}) {
        for (const std::int64_t port : {std::int64_t(-1), std::int64_t(70000), std::int64_t(1) << 40}) {
            auto stored = json;
            stored[key] = port;
            std::shared_ptr<DiGiCoConnection> read;
            ASSERT_NO_THROW(read = DiGiCoConnection::decode(stored)) << key << port;
            EXPECT_EQ(std::string(key) == "sendPort" ? read->sendPort() : read->receivePort(), port) << key;
            EXPECT_EQ(read->encode().at(key), port) << key;
        }
        for (const auto& bad : {nlohmann::ordered_json("9000"), nlohmann::ordered_json(9000.5), nlohmann::ordered_json(true)}) {
            auto broken = json;
            broken[key] = bad;
            EXPECT_THROW(DiGiCoConnection::decode(broken), StoredValueError) << key << bad.dump();
        }
    }
    const auto copy = DiGiCoConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), connection->info().name());
    EXPECT_EQ(copy->hostname(), "127.0.0.1");
    EXPECT_EQ(copy->sendPort(), 9100);
    EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
}

// A widget handler that records what it was given.
class RecordingDiGiCoWidget : public WidgetDiGiCoHandler {
public:
    RecordingDiGiCoWidget(QUuid id, K key) : id_(id), key_(key) {}
    QUuid digicoConnectionId() const override { return id_; }
    bool isAffected(const DiGiCoStateKeys& keys) const override { return keys.count(key_) > 0; }
    void update(const DiGiCoConsole& console) override {
        std::lock_guard lock(mutex_);
        ++updates_;
        last_ = console;
    }
    int updates() const {
        std::lock_guard lock(mutex_);
        return updates_;
    }
    std::optional<DiGiCoConsole> last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    QUuid id_;
    K key_;
    mutable std::mutex mutex_;
    int updates_ = 0;
    std::optional<DiGiCoConsole> last_;
};

TEST(DiGiCoConnectionHandler, RunsTheEngineReportsItsStatusAndFeedsAffectedWidgets) {
    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer peer(receivePort);
    peer.fill(16);
    auto connection = makeDiGiCoConnection();
    connection->setHostname("127.0.0.1");
    connection->setSendPort(peer.port());
    connection->setReceivePort(receivePort);
    connection->setEnabled(true);

    auto feeds = std::make_shared<test::FakeWidgetFeeds>();
    auto channel3 = std::make_shared<RecordingDiGiCoWidget>(connection->id(), K::channel(B::input, 3));
    auto snapshot = std::make_shared<RecordingDiGiCoWidget>(connection->id(), K::snapshot());
    feeds->add(connection->id(), channel3);
    feeds->add(connection->id(), snapshot);

    NetworkModel model;
    auto handler = DiGiCoConnectionHandler::make(connection, &model, feeds);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_TRUE(handler->isRestartRequired());
    EXPECT_TRUE(handler->isStartRequired());
    handler->start();
    ASSERT_TRUE(test::spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    EXPECT_TRUE(handler->hasReceivedData());
    EXPECT_TRUE(handler->isRunning());
    EXPECT_FALSE(handler->isRestartRequired());
    ASSERT_TRUE(test::spinUntil([&] { const auto c = channel3->last(); return c && c->channel(B::input, 3) && c->channel(B::input, 3)->name; }));

    const int snapshotUpdates = snapshot->updates();
    peer.rename("Input_Channels", 3, "Bass");
    ASSERT_TRUE(test::spinUntil([&] { return channel3->last()->channel(B::input, 3)->name == "Bass"; }));
    test::spinFor(100ms);
    EXPECT_EQ(snapshot->updates(), snapshotUpdates); // not affected by a channel

    // A refresh hands the store's console to every widget of the connection.
    const int before = snapshot->updates();
    handler->refreshWidgets();
    ASSERT_TRUE(test::spinUntil([&] { return snapshot->updates() > before; }));

    // A changed host needs a restart; disabling stops it.
    connection->setHostname("localhost");
    EXPECT_TRUE(handler->isRestartRequired());
    connection->setEnabled(false);
    EXPECT_TRUE(handler->isStopRequired());
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_FALSE(handler->isRunning());
    test::spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// An engine that stopped under the handler runs again at the next revival,
// with the settings applied before.
TEST(DiGiCoConnectionHandler, TheRevivalStartsAnEngineThatStopped) {
    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer peer(receivePort);
    peer.fill(4);
    auto connection = makeDiGiCoConnection();
    connection->setHostname("127.0.0.1");
    connection->setSendPort(peer.port());
    connection->setReceivePort(receivePort);
    connection->setEnabled(true);
    NetworkModel model;
    auto handler = DiGiCoConnectionHandler::make(connection, &model, nullptr);
    handler->start();
    ASSERT_TRUE(test::spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    handler->engine()->stop();
    ASSERT_TRUE(test::spinUntil([&] { return !handler->isRunning(); }));
    EXPECT_TRUE(handler->isStartRequired());
    handler->revive();
    ASSERT_TRUE(test::spinUntil([&] { return handler->isRunning(); }));
    EXPECT_TRUE(test::spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    handler->stop();
}

// A console that never answers is reported as one that stopped replying,
// not as a failed connection, and its first reply connects it.
TEST(DiGiCoConnectionHandler, AConsoleThatNeverAnswersIsReportedAsNotReplying) {
    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer peer(receivePort);
    peer.fill(4);
    peer.setSilent(true);
    auto connection = makeDiGiCoConnection();
    connection->info().setName(QStringLiteral("FOH"));
    connection->setHostname("127.0.0.1");
    connection->setSendPort(peer.port());
    connection->setReceivePort(receivePort);
    connection->setEnabled(true);
    DiGiCoEngineTimings timings;
    timings.heartbeatInterval = 300ms;
    timings.heartbeatTimeout = 600ms;
    NetworkModel model;
    auto handler = DiGiCoConnectionHandler::make(connection, &model, nullptr, timings);
    const auto before = test::appLines().size();
    handler->start();
    const auto unreachable = ConnectionStatus::connectedErrors(localized("CONNECTION_DIGICO_STATUS_UNREACHABLE_ERROR"));
    ASSERT_TRUE(test::spinUntil([&] { return connection->info().status() == unreachable; }));
    EXPECT_FALSE(handler->hasReceivedData());
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_TRUE(test::spinUntil([&] {
        return !test::appLinesSince(before, "[DiGiCo] Console at [127.0.0.1] stopped replying for connection FOH (" +
                                                id + ")")
                    .empty();
    }));
    EXPECT_TRUE(test::appLinesSince(before, "failed with error").empty());

    peer.setSilent(false);
    EXPECT_TRUE(test::spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }));
    EXPECT_TRUE(handler->hasReceivedData());
    handler->stop();
}

TEST(DiGiCoConnectionHandler, APortInUseIsReportedAndADisabledConnectionStaysDisabled) {
    asio::io_context io;
    const auto port = test::freeUdpPort();
    asio::ip::udp::socket holder(io, asio::ip::udp::endpoint(asio::ip::address_v4::any(), port));
    auto connection = makeDiGiCoConnection();
    connection->info().setName(QStringLiteral("FOH"));
    connection->setHostname("127.0.0.1");
    connection->setSendPort(test::freeUdpPort());
    connection->setReceivePort(port);
    connection->setEnabled(true);
    NetworkModel model;
    auto handler = DiGiCoConnectionHandler::make(connection, &model, nullptr);
    const auto before = test::appLines().size();
    handler->start();
    ASSERT_TRUE(test::spinUntil(
        [&] { return connection->info().status().statusCase() == ConnectionStatus::Case::disconnected; }));
    EXPECT_TRUE(connection->info().status().error());
    EXPECT_FALSE(handler->isRunning());
    const std::string id = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    EXPECT_FALSE(test::appLinesSince(before, "[DiGiCo] Connection FOH (" + id + ") failed with error").empty());

    // Disabled: the status says so whatever the engine reports next.
    connection->setEnabled(false);
    EXPECT_TRUE(handler->isStopRequired());
    handler->restart();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    test::spinFor(200ms);
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

} // namespace
} // namespace kestrin
