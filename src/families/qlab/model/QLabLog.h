#pragma once

#include "foundation/LogRepeatFilter.h"
#include "models/network/NetworkLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

class QUuid;

namespace kestrin {
class ConnectionStatus;
class OSCTCPClientTrace;

// The "[NWTcpOSC] " lines of the QLab clients' connections (one for all).
std::shared_ptr<OSCTCPClientTrace> qlabClientTrace();
} // namespace kestrin

// The QLab family's log lines. Every line begins with its component's
// prefix ("[QLab Workspace] ", "[QLab Server] ", "[QLab Discovery] ");
// nothing from a peer reaches a line unescaped, and no line ever holds a
// passcode.
namespace kestrin::Log {

void qlabInfo(std::string_view message);
void qlabError(std::string_view message);

// A failure any peer can repeat at line rate (a reply that does not decode,
// undecodable bytes), through the owner's filter: in full the first time,
// then summarised at most once per interval. The peer's text is cut and
// escaped.
void qlabPeerFailure(LogRepeatFilter& filter, std::string_view prefix, std::string_view kind, std::string_view source,
                     std::string_view detail);
// A message that could not be sent: "<prefix>Failed to send OSC Message with error: …".
void qlabSendFailed(std::string_view prefix, const std::error_code& error);

// ---- Workspace sessions ("[Network] ") ----
struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};
// No endpoint means server discovery.
void qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status, const QUuid& id,
                            bool view);
void qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                               const QUuid& id, std::optional<std::string_view> error = std::nullopt);
void qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view);

} // namespace kestrin::Log
