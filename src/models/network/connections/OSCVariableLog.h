#pragma once

#include "foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class QUuid;

// The TCP lines of the OSC variable connections ("[Network] "); kind is the
// kind's title, status the connection's current one as its lines show it.
// Their UDP lines are the UDP listeners' (CueFeedLog.h).
namespace kestrin::Log {

// "Connected to <kind> at [<host>] using TCP for connection <status> (<id>)"
void oscVariableConnectedTCP(std::string_view kind, std::string_view host, std::string_view status,
                             const QUuid& id);
// "Disconnected from <kind> at [<host>] for connection <status> (<id>)"
void oscVariableDisconnectedTCP(std::string_view kind, std::string_view host, std::string_view status,
                                const QUuid& id);
// "<kind> client at [<host>] connected using TCP for connection <status> (<id>)", or "... disconnected for ...".
void oscVariableClient(std::string_view kind, std::string_view host, bool connected, std::string_view status,
                       const QUuid& id);
// "<kind> clients at [<host>] made <count> more TCP connections in the last second for connection <name> (<id>)";
// an empty host stands for the clients beyond those counted by address.
void oscVariableClientsCoalesced(std::string_view kind, std::string_view host, std::uint64_t count,
                                 std::string_view name, const QUuid& id);
// A message whose arguments are too large to keep, in full, and the repeats held back since.
void oscVariableMessageDropped(std::string_view kind, std::string_view address, std::size_t bytes,
                               std::string_view sender);
void oscVariableMessagesDroppedRepeated(std::string_view kind, std::uint64_t count, std::string_view sender);

} // namespace kestrin::Log
