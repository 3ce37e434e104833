#pragma once

// The fixture the cue-feed handler tests share: an event store, a network
// model, fake widget feeds and a sender out of en-kt0, with one connection of
// class C enabled on en-kt0 at a free port and its handler H made on demand.

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace kestrin::test {

template <class C, class H, ConnectionKind kind>
class CueFeedHandlerFixture : public ::testing::Test {
protected:
    // Installs the event store and enables the connection on en-kt0 at a free
    // port; the family's SetUp then adds its widgets to feeds.
    void setUpConnection(std::shared_ptr<C> made) {
        EventStore::install(&events);
        port = freeUdpPort();
        connection = std::move(made);
        connection->setInterface(QStringLiteral("en-kt0"));
        ASSERT_TRUE(connection->setPort(port));
        connection->setEnabled(true);
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        if (handler) handler->stop();
        model.setHandlers(kind, {});
        // Work still queued holds the handler a moment longer: the model and
        // the fakes it reports to must outlive it.
        const std::weak_ptr<H> gone = handler;
        handler.reset();
        EXPECT_TRUE(spinUntil([&] { return gone.expired(); }, 2000ms));
        spinFor(50ms);
        EventStore::install(nullptr);
    }

    void startHandler() {
        handler = H::make(connection, &model, feeds);
        model.setHandlers(kind, {handler});
        handler->start();
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<FakeWidgetFeeds> feeds = std::make_shared<FakeWidgetFeeds>();
    MulticastSender sender{"192.0.2.1"}; // en-kt0
    std::shared_ptr<C> connection;
    std::shared_ptr<H> handler;
    std::uint16_t port = 0;
    std::size_t linesBefore = 0;
};

} // namespace kestrin::test
