#include "models/network/cuefeed/CueFeedLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

std::string plainTextWithShowError(const ConnectionStatus& status) {
    std::string text = plainText(status);
    if (status.statusCase() != ConnectionStatus::Case::disconnected) return text;
    text.insert(text.size() - 1, status.showError() ? ", true" : ", false");
    return text;
}

void Log::udpListeningStarted(std::string_view kind, std::string_view status, const QUuid& id) {
    networkInfo(fmt::format("Listening for {} using UDP for connection {} ({})", e(kind), e(status),
                            uuidText(id)));
}
void Log::udpListeningStopped(std::string_view kind, std::string_view status, const QUuid& id) {
    networkInfo(fmt::format("Stop listening for {} for connection {} ({})", e(kind), e(status),
                            uuidText(id)));
}
void Log::udpDisconnectedWithError(std::string_view kind, std::string_view error, std::string_view status,
                                   std::string_view hostname, const QUuid& id, bool colon) {
    networkError(fmt::format("Disconnected from {} with error{} {} for connection {} [{}] ({})", e(kind),
                             colon ? ":" : "", e(error), e(status), e(hostname), uuidText(id)));
}
void Log::cueFeedDatagramDropped(std::string_view kind, std::string_view source, std::string_view reason,
                                 std::string_view detail) {
    networkError(fmt::format("Dropped a datagram of {} from {} ({}): {}", e(kind), e(source), e(reason), Log::escaped(detail, 200)));
}
void Log::cueFeedDatagramsDroppedRepeated(std::string_view kind, std::uint64_t count, std::string_view reason,
                                          std::string_view source) {
    networkError(fmt::format("{} more datagrams of {} dropped ({}) from {}", count, e(kind), e(reason), e(source)));
}

} // namespace kestrin
