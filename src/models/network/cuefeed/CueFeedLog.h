#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <string>
#include <string_view>

class QUuid;

// The lines of the UDP listeners' transport ("[Network] "); kind is the
// kind's title, status the connection's current one as its lines show it
// ("listening", "disconnected(nil)").
namespace kestrin {
class ConnectionStatus;
// plainText with, for a disconnected status, whether its error is shown:
// "disconnected(nil, false)", "disconnected(Optional(\"text\"), true)".
std::string plainTextWithShowError(const ConnectionStatus& status);
} // namespace kestrin

namespace kestrin::Log {

// "Listening for <kind> using UDP for connection <status> (<id>)"
void udpListeningStarted(std::string_view kind, std::string_view status, const QUuid& id);
// "Stop listening for <kind> for connection <status> (<id>)"
void udpListeningStopped(std::string_view kind, std::string_view status, const QUuid& id);
// "Disconnected from <kind> with error <error> for connection <status> [<host>] (<id>)", an error line;
// with colon, "with error: <error>".
void udpDisconnectedWithError(std::string_view kind, std::string_view error, std::string_view status,
                              std::string_view hostname, const QUuid& id, bool colon = false);
// A dropped datagram, in full: "Dropped a datagram of <kind> from <source> (<reason>): <detail>".
void cueFeedDatagramDropped(std::string_view kind, std::string_view source, std::string_view reason,
                            std::string_view detail);
// The repeats held back since: "<n> more datagrams of <kind> dropped (<reason>) from <source>".
void cueFeedDatagramsDroppedRepeated(std::string_view kind, std::uint64_t count, std::string_view reason,
                                     std::string_view source);

} // namespace kestrin::Log
