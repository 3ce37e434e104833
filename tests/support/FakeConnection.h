// The tests' one fake connection: a connection of any kind with only the
// settings every connection has, and a port for the families that bind one.
#pragma once

#include "models/network/Connection.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace kestrin::test {

// Edits settle after a short quiet interval, so the tests wait little.
template <int Tag>
class BasicFakeConnection : public Connection {
public:
    explicit BasicFakeConnection(ConnectionKind kind, bool enabled = true, QString name = "fake")
        : Connection(std::move(name), std::chrono::milliseconds(20)), kind_(kind) {
        setEnabled(enabled);
    }
    // A duplicate, as the type registry makes one: its own identity and
    // status record, the stored settings copied.
    explicit BasicFakeConnection(const BasicFakeConnection& other)
        : Connection(other.info().name(), std::chrono::milliseconds(20)), port(other.port), kind_(other.kind_) {
        copyCommonSettings(other);
    }

    ConnectionKind kind() const override { return kind_; }
    // As a decoded record takes its stored identity.
    using Connection::setId;

    std::uint16_t port = 0;

private:
    ConnectionKind kind_;
};

using FakeConnection = BasicFakeConnection<0>;
// Of a kind, but not of the kind's class.
using ForeignConnection = BasicFakeConnection<1>;

} // namespace kestrin::test
