// The actions area's fixed log messages.
#include "models/actions/ActionsLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkLog.h"

#include <fmt/format.h>

namespace kestrin {
namespace {
using namespace logtext;
} // namespace

KESTRIN_LOG_CATEGORY(oscActionsInfo, logger, info, "[OSC Actions] ")
KESTRIN_LOG_CATEGORY(midiActionsInfo, logger, info, "[MIDI Actions] ")
KESTRIN_LOG_CATEGORY(midiActionsError, logger, error, "[MIDI Actions] ")

// ---- OSC actions ----

void Log::oscActionsConnected(std::string_view hostname, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("Connected for OSC actions to [{}] using TCP client for connection {} ({})",
                               e(hostname), e(name), uuidText(id)));
}
void Log::oscActionsDisconnected(std::string_view hostname, const ConnectionStatus& status, const QUuid& id,
                                 std::optional<std::string_view> error) {
    oscActionsInfo(fmt::format("Disconnected from OSC actions at [{}] using TCP client for connection {} ({}){}",
                               e(hostname), e(plainText(status)), uuidText(id), withError(" with error ", error)));
}
void Log::oscActionsListening(std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("Listening for OSC actions using UDP for connection {} ({})", e(name), uuidText(id)));
}
void Log::oscActionsListeningStopped(std::string_view name, const QUuid& id, std::optional<std::string_view> error) {
    oscActionsInfo(fmt::format("Stopped listening for OSC actions using UDP for connection {} ({}){}", e(name),
                               uuidText(id), withError(" with error ", error)));
}
void Log::oscActionsClientConnected(std::string_view clientAddress, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("OSC actions client at [{}] connected to TCP server for connection {} ({})",
                               e(clientAddress), e(name), uuidText(id)));
}
void Log::oscActionsClientDisconnected(std::string_view clientAddress, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("OSC actions client at [{}] disconnected from TCP server for connection {} ({})",
                               e(clientAddress), e(name), uuidText(id)));
}
void Log::oscActionsClientsRepeated(std::uint64_t count, std::string_view what, std::string_view address,
                                    std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("{} more OSC actions client connections ({}) from [{}] for connection {} ({})", count,
                               what, e(address), e(name), uuidText(id)));
}
void Log::showNameSet(std::string_view showName) { oscActionsInfo(fmt::format("Set show name to {}", e(showName))); }
void Log::showNumberSet(std::int64_t showNumber) { oscActionsInfo(fmt::format("Set show number to {}", showNumber)); }
void Log::compositionSet(std::int64_t compositionNumber) {
    oscActionsInfo(fmt::format("Set composition to {}", compositionNumber));
}
void Log::oscActionsCommandsDropped(std::uint64_t count) {
    // Itself a count, once a second at most: the category's limit would lose it.
    Log::logger().writeSummary(
        LogLevel::info, __LINE__, "[OSC Actions] ",
        fmt::format("Dropped {} OSC actions commands: too many were waiting for the main thread", count));
}

// ---- MIDI actions ----

void Log::midiActionsInputConnectionAddFailed(std::string_view error) {
    inputConnectionAddFailed(error, &Log::midiActionsError);
}
void Log::midiActionsInputAddFailed(std::string_view error) { inputAddFailed(error, &Log::midiActionsError); }

} // namespace kestrin
