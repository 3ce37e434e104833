#pragma once

// The show every cue-feed end-to-end test starts from: one connection of the
// family added through the coordinator, enabled on en-kt0 at a free port.

#include "app/AppCoordinator.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Sockets.h"

#include <cstdint>
#include <memory>

namespace kestrin::test {

template <class C, class H>
struct CueFeedOnV0 {
    std::shared_ptr<C> connection;
    std::shared_ptr<H> handler;
    std::uint16_t port = 0;
};

// The connection of class C added and enabled, and the coordinator's one
// handler of the kind; either is none when the coordinator did not make it
// (no connection of the class, a refused port, not exactly one handler).
template <class C, class H>
CueFeedOnV0<C, H> addCueFeedOnV0(AppCoordinator& coordinator, ConnectionKind kind) {
    CueFeedOnV0<C, H> feed;
    auto connection = std::dynamic_pointer_cast<C>(coordinator.portableSettings()->addConnection(kind));
    feed.port = freeUdpPort();
    if (!connection || !connection->setPort(feed.port)) return feed;
    connection->setInterface(QStringLiteral("en-kt0"));
    connection->setEnabled(true);
    feed.connection = connection;
    const auto handlers = coordinator.networkModel()->handlers(kind);
    if (handlers.size() == 1) feed.handler = std::dynamic_pointer_cast<H>(handlers.front());
    return feed;
}

} // namespace kestrin::test
