#pragma once

#include "models/network/Connection.h"

#include <memory>

namespace kestrin {

// An element of the settings document's connection list. Two elements are the
// same when they hold the same running connection object's record, whatever
// their stored ids.
struct EquatableConnection {
    std::shared_ptr<Connection> connection;

    QUuid id() const { return connection ? connection->id() : QUuid(); }

    friend bool operator==(const EquatableConnection& a, const EquatableConnection& b) {
        if (!a.connection || !b.connection) return a.connection == b.connection;
        return a.connection->info().runningId() == b.connection->info().runningId();
    }
};

} // namespace kestrin
