#pragma once

#include "foundation/Log.h"

#include <optional>
#include <string_view>

class QUuid;

namespace kestrin {
class ConnectionStatus;
}

// The Eos family's fixed log messages.
namespace kestrin::Log {

void eosInfo(std::string_view message);

// The link lines ("[Network] "). kind is the kind's title; controls adds
// " controls" after it; status is the link's own.

void tcpConnected(std::string_view kind, bool controls, std::string_view hostname, const ConnectionStatus& status,
                  const QUuid& id);
void tcpDisconnected(std::string_view kind, bool controls, std::string_view hostname, const ConnectionStatus& status,
                     const QUuid& id);
void tcpDisconnectedWithError(std::string_view kind, bool controls, std::string_view error, std::string_view hostname,
                              const ConnectionStatus& status, const QUuid& id);

// Console discovery and the console's own lines ("[Eos] ").
void eosDiscoveryStartFailed(std::optional<std::string_view> interfaceName);
// Times and difference as texts; forControls says the controls link carried it.
void eosPingSent(std::string_view time, bool forControls);
void eosPingResponseReceived(std::string_view time, std::string_view difference, bool forControls);
void eosLogMessage(std::string_view text);

} // namespace kestrin::Log
