/*
 * Builds the Eos log lines and hands them to a channel: link lines go to networkInfo or
 * networkError, the ping and console lines to eosInfo. Texts given by the caller pass through e
 * before they are formatted, and a new message should do the same.
 */
#include "families/eos/model/EosLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"

#include <fmt/format.h>

namespace kestrin {
namespace {
using namespace logtext;

// Only the kind passes through e; the suffix is fixed text and brings its own leading space.
std::string kindText(std::string_view kind, bool controls) {
    return e(kind) + (controls ? " controls" : "");
}
} // namespace

// The prefix is given here, so messages passed to eosInfo must not repeat it.
KESTRIN_LOG_CATEGORY(eosInfo, logger, info, "[Eos] ")

void Log::tcpConnected(std::string_view kind, bool controls, std::string_view hostname, const ConnectionStatus& status,
                       const QUuid& id) {
    networkInfo(fmt::format("Connected to {} at [{}] using TCP for connection {} ({})", kindText(kind, controls),
                            e(hostname), e(plainText(status)), uuidText(id)));
}
void Log::tcpDisconnected(std::string_view kind, bool controls, std::string_view hostname,
                          const ConnectionStatus& status, const QUuid& id) {
    networkInfo(fmt::format("Disconnected from {} at [{}] for connection {} ({})", kindText(kind, controls),
                            e(hostname), e(plainText(status)), uuidText(id)));
}
void Log::tcpDisconnectedWithError(std::string_view kind, bool controls, std::string_view error,
                                   std::string_view hostname, const ConnectionStatus& status, const QUuid& id) {
    // The status comes before the hostname here, unlike in the two messages above. Placeholders
    // are filled by position, so the text and the arguments must be reordered together.
    networkError(fmt::format("Disconnected from {} with error {} for connection {} [{}] ({})", kindText(kind, controls),
                             e(error), e(plainText(status)), e(hostname), uuidText(id)));
}

void Log::eosDiscoveryStartFailed(std::optional<std::string_view> interfaceName) {
    // Sent through networkInfo, so the "[Eos] " tag is part of the text itself.
    networkInfo(fmt::format("[Eos] Failed to start discovery services on interface {}", e(interfaceName, "[none]")));
}
void Log::eosPingSent(std::string_view time, bool forControls) {
    eosInfo(fmt::format("Eos ping sent at {}{}", e(time), forControls ? " for controls" : ""));
}
void Log::eosPingResponseReceived(std::string_view time, std::string_view difference, bool forControls) {
    eosInfo(fmt::format("Eos ping response received at {} difference {}{}", e(time), e(difference),
                        forControls ? " for controls" : ""));
}
void Log::eosLogMessage(std::string_view text) { eosInfo(fmt::format("Eos log message: {}", e(text))); }

} // namespace kestrin
