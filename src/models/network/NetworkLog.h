#pragma once

#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUuid;

namespace kestrin {
class ConnectionStatus;
struct NetworkInterface;
} // namespace kestrin

// The network area's fixed log messages: interfaces, OSC, the texts the MIDI
// inputs share, and the lines of the families that have no folder of their
// own yet (QLab, sACN, ...). A family with a home keeps its lines there
// (families/midi/model/MIDILog.h, families/eos/model/EosLog.h).
namespace kestrin::Log {

void oscError(std::string_view message);
void ltcInfo(std::string_view message);
void ltcError(std::string_view message);
void sACNInfo(std::string_view message);
void sACNError(std::string_view message);
void stsError(std::string_view message);
void ma2Error(std::string_view message);
void etcResponseError(std::string_view message);
void digicoInfo(std::string_view message);
void digicoError(std::string_view message);
void ma3Info(std::string_view message);
void ma3Error(std::string_view message);

// ---- Network interfaces and OSC ----
void interfacesDiscovered(const std::vector<NetworkInterface>& interfaces);
void oscSendFailed(std::string_view addressPattern);
// "UDP port <p> receive buffer: asked <a> bytes, granted <g>" (an info line;
// an error line when the system refused the ask).
void udpReceiveBuffer(std::uint16_t port, int asked, int granted, bool accepted);
void oscParseFailed(std::string_view error);
// "N more failures to parse OSC messages (<kind>) from <source>": the repeats
// the flood control held back since the last line.
void oscParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source);

// ---- Texts shared by the MIDI inputs (grandMA2, MIDI, MIDI actions) ----
// Each caller passes its own category's error function.
using CategoryFunction = void (*)(std::string_view);
void inputConnectionAddFailed(std::string_view error, CategoryFunction category);
void inputAddFailed(std::string_view error, CategoryFunction category);

// ---- QLab workspaces ("[Network] ") ----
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

// ---- Parse failures of other inputs ----
void etcResponseParseFailed(std::string_view error);
void stsParseFailed(std::string_view error);

// ---- grandMA2 ----
void ma2InputConnectionAddFailed(std::string_view error);
void ma2InputAddFailed(std::string_view error);

// ---- sACN ("[sACN] ") ----
void sacnStatusTransmissionStopped(std::string_view error);
void sacnInterfaceChangeFailed(std::string_view error);

} // namespace kestrin::Log
