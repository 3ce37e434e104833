#pragma once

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

// The workspaces' and servers' lines: the system journal, category
// "qlabkit" (the clients' "[NWTcpOSC] " lines go there under "nwtcposc").
void qlabInfo(std::string_view message);
void qlabDebug(std::string_view message);
void qlabError(std::string_view message);

// "<prefix>Received unknown data of size <n>, with error: <error>": bytes
// that hold no OSC packet.
void qlabUnknownData(std::string_view prefix, std::size_t byteCount, std::string_view error);
// "<prefix>Failed to decode argument data <argument> with error: <error>";
// the peer's text is cut and escaped.
void qlabArgumentDecodeFailed(std::string_view prefix, std::string_view argument, std::string_view error);
// A message that could not be sent: "<prefix>Failed to send OSC Message with error: …".
void qlabSendFailed(std::string_view prefix, const std::error_code& error);

// ---- Workspace sessions ("[Network] ") ----
struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};
// No endpoint means server discovery. The connection is named by its
// status and identifier. "Connected to QLab workspace using
// <host:port|server discovery> for connection <status> (<id>) | View: <Y|N>".
void qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status, const QUuid& id,
                            bool view);
// "Disconnected from QLab workspace using ... for connection <status> (<id>)",
// then " with error: <error>" when there is one.
void qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                               const QUuid& id, std::optional<std::string_view> error = std::nullopt);
// "QLab workspace permissions changed for connection <status> (<id>) | View: <Y|N>".
void qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view);

} // namespace kestrin::Log
