#pragma once

#include "foundation/Log.h"

#include <string_view>

class QUuid;

namespace kestrin {
class ConnectionStatus;
}

// The link lines of the Eos connection ("[Network] "). kind is the kind's
// title; controls adds " controls" after it; status is the link's own.
namespace kestrin::Log {

void tcpConnected(std::string_view kind, bool controls, std::string_view hostname, const ConnectionStatus& status,
                  const QUuid& id);
void tcpDisconnected(std::string_view kind, bool controls, std::string_view hostname, const ConnectionStatus& status,
                     const QUuid& id);
void tcpDisconnectedWithError(std::string_view kind, bool controls, std::string_view error, std::string_view hostname,
                              const ConnectionStatus& status, const QUuid& id);

} // namespace kestrin::Log
