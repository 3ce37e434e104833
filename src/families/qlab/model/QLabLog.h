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
// No endpoint means server discovery. "Connected to QLab workspace using
// <host:port|server discovery> for connection <name> | View: <Y|N>".
void qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, std::string_view name, bool view);
// "Disconnected from QLab workspace using ... for connection <name>", then
// " with error: <error>" when there is one.
void qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, std::string_view name,
                               std::optional<std::string_view> error = std::nullopt);
// "QLab workspace permissions changed for connection <id> (<name>) | View: <Y|N>".
void qlabWorkspacePermissionsChanged(const QUuid& id, std::string_view name, bool view);

} // namespace kestrin::Log
