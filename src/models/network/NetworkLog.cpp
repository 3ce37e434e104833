// The network area's fixed log messages.
#include "models/network/NetworkLog.h"

#include "foundation/LogText.h"
#include "models/network/NetworkInterface.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

KESTRIN_LOG_CATEGORY(oscError, logger, error, "[OSC] ")
KESTRIN_LOG_CATEGORY(sACNInfo, logger, info, "[sACN] ")
KESTRIN_LOG_CATEGORY(sACNError, logger, error, "[sACN] ")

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

// ---- sACN ----

void Log::sacnStatusTransmissionStopped(std::string_view error) {
    sACNError(fmt::format("Stopped transmitting status messages with error {}", e(error)));
}
void Log::sacnInterfaceChangeFailed(std::string_view error) {
    sACNError(fmt::format("Failed to change interfaces with error {}", e(error)));
}

} // namespace kestrin
