#include "models/network/cuefeed/CueFeedLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

void Log::udpListeningStarted(std::string_view kind, const ConnectionStatus& status, const QUuid& id) {
    networkInfo(fmt::format("Listening for {} using UDP for connection {} ({})", e(kind), e(plainText(status)),
                            uuidText(id)));
}
void Log::udpListeningStopped(std::string_view kind, const ConnectionStatus& status, const QUuid& id) {
    networkInfo(fmt::format("Stop listening for {} for connection {} ({})", e(kind), e(plainText(status)),
                            uuidText(id)));
}
void Log::udpDisconnectedWithError(std::string_view kind, std::string_view error, const ConnectionStatus& status,
                                   std::string_view hostname, const QUuid& id) {
    networkError(fmt::format("Disconnected from {} with error {} for connection {} [{}] ({})", e(kind), e(error),
                             e(plainText(status)), e(hostname), uuidText(id)));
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
