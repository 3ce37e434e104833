#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"

#include <cstdint>
#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one sACN input: the universe to follow and the interface
// to receive on (empty: the system's choice). The hostname of the common
// shape is neither used nor stored. Main thread, as every connection.
class SACNConnection : public DescribedConnection<SACNConnection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "sACNConnections";
    static constexpr std::uint16_t minimumUniverse = 1;
    static constexpr std::uint16_t maximumUniverse = 63999;

    SACNConnection();
    ConnectionKind kind() const override { return ConnectionKind::sACN; }

    // A receiver of every source on its universe: the hostname of the
    // common shape is kept in memory only and never stops the handler.
    bool hostnameIsSetting() const override { return false; }

    std::uint16_t universe() const { return universe_; }
    // Stored as given (a universe outside 1 to 63999 receives nothing).
    void setUniverse(std::uint16_t universe);

    // "id", "name", "enabled", "interface", "universe" (0 to 65535).
    static const ConnectionFields<SACNConnection>& fields();

Q_SIGNALS:
    void universeChanged();

private:
    std::uint16_t universe_ = 1;
};

std::shared_ptr<SACNConnection> makeSACNConnection();

} // namespace kestrin
