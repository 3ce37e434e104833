// The hostname of an sACN input: kept for the common shape, never a setting.
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/model/SACNConnectionHandler.h"

#include "models/network/NetworkModel.h"
#include "support/CountingDocument.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

TEST(SACNConnection, AHostnameIsKeptInMemoryOnlyAndLeavesTheHandlerRunning) {
    test::CountingDocument document;
    const auto connection = makeSACNConnection();
    connection->setPortableSettings(&document);
    connection->setEnabled(true);
    connection->setUniverse(7);
    ASSERT_TRUE(test::spinUntil([&] { return document.applied == 1; }, 2s));

    NetworkModel model;
    const auto handler = SACNConnectionHandler::make(connection, &model, std::make_shared<test::FakeWidgetFeeds>());
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());

    int shown = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++shown; });
    connection->setHostname(QStringLiteral("10.0.0.5"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(shown, 1);
    // No settings change: nothing is delivered, and the handler has nothing to redo.
    test::spinFor(ConnectionBase::interactionInterval + 200ms);
    EXPECT_EQ(document.applied, 1);
    EXPECT_FALSE(handler->isStopRequired());
    EXPECT_FALSE(handler->isRestartRequired());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    // Never stored; a copy takes it.
    EXPECT_FALSE(connection->encode().contains("hostname"));
    EXPECT_EQ(SACNConnection::decode(connection->encode())->hostname(), QString());
    EXPECT_EQ(SACNConnection::duplicate(*connection)->hostname(), QStringLiteral("10.0.0.5"));
    handler->stop();
}

} // namespace
} // namespace kestrin
