#include "models/network/connections/OSCVariableLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

void Log::oscVariableConnectedTCP(std::string_view kind, std::string_view host, std::string_view status,
                                  const QUuid& id) {
    networkInfo(fmt::format("Connected to {} at [{}] using TCP for connection {} ({})", e(kind), e(host),
                            e(status), uuidText(id)));
}
void Log::oscVariableDisconnectedTCP(std::string_view kind, std::string_view host, std::string_view status,
                                     const QUuid& id) {
    networkInfo(fmt::format("Disconnected from {} at [{}] for connection {} ({})", e(kind), e(host),
                            e(status), uuidText(id)));
}
void Log::oscVariableClient(std::string_view kind, std::string_view host, bool connected,
                            std::string_view status, const QUuid& id) {
    networkInfo(fmt::format("{} client at [{}] {} for connection {} ({})", e(kind), e(host),
                            connected ? "connected using TCP" : "disconnected", e(status),
                            uuidText(id)));
}
void Log::oscVariableClientsCoalesced(std::string_view kind, std::string_view host, std::uint64_t count,
                                      std::string_view name, const QUuid& id) {
    networkInfo(fmt::format("{} clients at [{}] made {} more TCP connections in the last second for connection {} ({})",
                            e(kind), host.empty() ? std::string("other addresses") : e(host), count,
                            e(name), uuidText(id)));
}
void Log::oscVariableMessageDropped(std::string_view kind, std::string_view address, std::size_t bytes,
                                    std::string_view sender) {
    networkError(fmt::format("Dropped an OSC message of {} to {} from {}: its arguments take {} bytes", e(kind),
                             Log::escaped(address, 200), e(sender), bytes));
}
void Log::oscVariableMessagesDroppedRepeated(std::string_view kind, std::uint64_t count, std::string_view sender) {
    networkError(fmt::format("{} more OSC messages of {} dropped as too large from {}", count, e(kind), e(sender)));
}

} // namespace kestrin
