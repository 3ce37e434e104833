#pragma once

// The fixture of the custom OSC and disguise handler tests: a network model
// with fake widget feeds, one enabled UDP connection of class C at a free
// port, widget feeds that record what they are given, and a recorder in
// place of the OSC actions.

#include "foundation/EventStore.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/OSCVariableValues.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrin::test {

// A widget handler of kind K that reads the given variables.
template <ConnectionKind K>
class RecordingVariableFeed : public OSCVariableWidgetFeed<K> {
public:
    explicit RecordingVariableFeed(std::vector<std::int64_t> reads) : reads_(std::move(reads)) {}
    std::vector<std::int64_t> referencedVariables() const override { return reads_; }
    void update(const OSCVariableTable& variables) override {
        std::lock_guard lock(mutex_);
        updates_.push_back(variables);
    }
    std::vector<OSCVariableTable> updates() const {
        std::lock_guard lock(mutex_);
        return updates_;
    }

private:
    std::vector<std::int64_t> reads_;
    mutable std::mutex mutex_;
    std::vector<OSCVariableTable> updates_;
};

template <class C, class H, ConnectionKind K>
class OSCVariableHandlerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EventStore::install(&events);
        port = freeUdpPort();
        connection = makeConnection<C>();
        connection->setPort(port);
        connection->setEnabled(true);
        typename H::ActionsInputs actions;
        actions.oscActions = [this](OSCMessage message) {
            std::lock_guard lock(actionsMutex);
            forwarded.push_back(std::move(message));
        };
        handler = H::make(connection, &model, feeds, actions);
        model.setHandlers(K, {handler});
        handler->start();
        ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }));
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        handler->stop();
        model.setHandlers(K, {});
        handler.reset();
        spinFor(50ms);
        EventStore::install(nullptr);
    }

    std::shared_ptr<RecordingVariableFeed<K>> addFeed(std::vector<std::int64_t> reads) {
        auto feed = std::make_shared<RecordingVariableFeed<K>>(std::move(reads));
        feeds->add(connection->id(), feed);
        return feed;
    }
    void send(const OSCMessage& message) { sendDatagram(port, encodeOSCPacket(message)); }
    // Sends a message and waits until the handler has taken it.
    bool sendAndWait(const OSCMessage& message) {
        send(message);
        return spinUntil([&] { return handler->lastMessage() == message; });
    }
    // Lets the widget queue run what was posted so far.
    void drainFeeds() {
        handler->queue()->sync([] {});
        feeds->queue()->sync([] {});
    }
    std::vector<OSCMessage> forwardedMessages() {
        std::lock_guard lock(actionsMutex);
        return forwarded;
    }
    const OSCVariableValues& valuesOf(const typename H::AddressVariableArguments& table, std::int64_t id) {
        for (const auto& [variable, values] : table)
            if (variable.id() == id) return values;
        static const OSCVariableValues none;
        ADD_FAILURE() << "no variable " << id;
        return none;
    }

    EventStore events;
    NetworkModel model;
    std::shared_ptr<FakeWidgetFeeds> feeds = std::make_shared<FakeWidgetFeeds>();
    std::shared_ptr<C> connection;
    std::shared_ptr<H> handler;
    std::uint16_t port = 0;
    std::mutex actionsMutex;
    std::vector<OSCMessage> forwarded;
};

} // namespace kestrin::test
