#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string_view>

class QUuid;

namespace kestrin {
class ConnectionStatus;
}

// The actions area's fixed log messages: OSC actions ("[OSC Actions] ") and
// MIDI actions ("[MIDI Actions] ").
namespace kestrin::Log {

void oscActionsInfo(std::string_view message);
void midiActionsInfo(std::string_view message);
void midiActionsError(std::string_view message);

// ---- OSC actions ----
void oscActionsConnected(std::string_view hostname, std::string_view name, const QUuid& id);
// Names the connection by its status, as the QLab lines do.
void oscActionsDisconnected(std::string_view hostname, const ConnectionStatus& status, const QUuid& id,
                            std::optional<std::string_view> error = std::nullopt);
// The server lines, for the UDP and the TCP server alike, say "using UDP".
void oscActionsListening(std::string_view name, const QUuid& id);
void oscActionsListeningStopped(std::string_view name, const QUuid& id,
                                std::optional<std::string_view> error = std::nullopt);
void oscActionsClientConnected(std::string_view clientAddress, std::string_view name, const QUuid& id);
void oscActionsClientDisconnected(std::string_view clientAddress, std::string_view name, const QUuid& id);
// "N more OSC actions client connections (<connected|disconnected>) from [<address>] for connection <name> (<id>)":
// the repeats held back since the last line.
void oscActionsClientsRepeated(std::uint64_t count, std::string_view what, std::string_view address,
                               std::string_view name, const QUuid& id);
void showNameSet(std::string_view showName);
void showNumberSet(std::int64_t showNumber);
void compositionSet(std::int64_t compositionNumber);
// "Dropped N OSC actions commands: too many were waiting for the main thread"
void oscActionsCommandsDropped(std::uint64_t count);

// ---- MIDI actions ----
void midiActionsInputConnectionAddFailed(std::string_view error);
void midiActionsInputAddFailed(std::string_view error);

} // namespace kestrin::Log
