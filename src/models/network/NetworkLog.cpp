// The network area's fixed log messages, and those of the families that have
// no folder of their own yet.
#include "models/network/NetworkLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkInterface.h"

#include <fmt/format.h>

namespace kestrin {
namespace {
using namespace logtext;

std::string statusText(const ConnectionStatus& status) { return e(plainText(status)); }

std::string endpointText(const std::optional<Log::HostPort>& endpoint) {
    return endpoint ? fmt::format("{}:{}", e(endpoint->host), endpoint->port) : std::string("server discovery");
}

} // namespace

KESTRIN_LOG_CATEGORY(oscError, logger, error, "[OSC] ")
KESTRIN_LOG_CATEGORY(ltcInfo, logger, info, "[LTC] ")
KESTRIN_LOG_CATEGORY(ltcError, logger, error, "[LTC] ")
KESTRIN_LOG_CATEGORY(sACNInfo, logger, info, "[sACN] ")
KESTRIN_LOG_CATEGORY(sACNError, logger, error, "[sACN] ")
KESTRIN_LOG_CATEGORY(stsError, logger, error, "[STS] ")
KESTRIN_LOG_CATEGORY(ma2Error, logger, error, "[grandMA2] ")
KESTRIN_LOG_CATEGORY(etcResponseError, logger, error, "[ETC Response] ")
KESTRIN_LOG_CATEGORY(digicoInfo, logger, info, "[DiGiCo] ")
KESTRIN_LOG_CATEGORY(digicoError, logger, error, "[DiGiCo] ")
KESTRIN_LOG_CATEGORY(ma3Info, logger, info, "[grandMA3] ")
KESTRIN_LOG_CATEGORY(ma3Error, logger, error, "[grandMA3] ")

// ---- Network interfaces and OSC ----

void Log::interfacesDiscovered(const std::vector<NetworkInterface>& interfaces) {
    std::string text = "Discovered interfaces: [";
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        const auto& interface = interfaces[i];
        if (i > 0) text += ", ";
        text += fmt::format("{{interface: {} {}|{}}}", e(interface.name),
                            interface.address ? e(*interface.address) : std::string("??"),
                            interface.netmask ? e(*interface.netmask) : std::string("??"));
    }
    text += "]";
    networkInfo(text);
}
void Log::oscSendFailed(std::string_view addressPattern) {
    oscError(fmt::format("Failed to send OSC message {}", e(addressPattern)));
}
void Log::udpReceiveBuffer(std::uint16_t port, int asked, int granted, bool accepted) {
    const auto text = fmt::format("UDP port {} receive buffer: asked {} bytes, granted {}", port, asked, granted);
    if (accepted) {
        networkInfo(text);
    } else {
        networkError(text);
    }
}
void Log::oscParseFailed(std::string_view error) {
    oscError(fmt::format("Failed to parse OSC message with error: {}", e(error)));
}
void Log::oscParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source) {
    oscError(fmt::format("{} more failures to parse OSC messages ({}) from {}", count, e(kind), e(source)));
}

// ---- Texts shared by the MIDI inputs ----

void Log::inputConnectionAddFailed(std::string_view error, CategoryFunction category) {
    category(fmt::format("Unable to add input connection to with: {}", e(error)));
}
void Log::inputAddFailed(std::string_view error, CategoryFunction category) {
    category(fmt::format("Unable to add input with: {}", e(error)));
}

// ---- QLab ----

void Log::qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                 const QUuid& id, bool view) {
    networkInfo(fmt::format("Connected to QLab workspace using {} for connection {} ({}) | View: {}",
                            endpointText(endpoint), statusText(status), uuidText(id), letter(view)));
}
void Log::qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                    const QUuid& id, std::optional<std::string_view> error) {
    networkInfo(fmt::format("Disconnected from QLab workspace using {} for connection {} ({}){}", endpointText(endpoint),
                            statusText(status), uuidText(id), withError(" with error: ", error)));
}
void Log::qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view) {
    networkInfo(fmt::format("QLab workspace permissions changed for connection {} ({}) | View: {}", statusText(status),
                            uuidText(id), letter(view)));
}

// ---- Parse failures of other inputs ----

void Log::etcResponseParseFailed(std::string_view error) {
    etcResponseError(fmt::format("Failed to parse ETC Response message with error: {}", e(error)));
}
void Log::stsParseFailed(std::string_view error) {
    stsError(fmt::format("Failed to parse STS message with error: {}", e(error)));
}

// ---- grandMA2 ----

void Log::ma2InputConnectionAddFailed(std::string_view error) { inputConnectionAddFailed(error, &Log::ma2Error); }
void Log::ma2InputAddFailed(std::string_view error) { inputAddFailed(error, &Log::ma2Error); }

// ---- sACN ----

void Log::sacnStatusTransmissionStopped(std::string_view error) {
    sACNError(fmt::format("Stopped transmitting status messages with error {}", e(error)));
}
void Log::sacnInterfaceChangeFailed(std::string_view error) {
    sACNError(fmt::format("Failed to change interfaces with error {}", e(error)));
}

} // namespace kestrin
