/*
 * Formats the link lines of an Eos connection and passes each finished string to the network log,
 * at info level for a connect or a plain disconnect and at error level when an error ended the
 * link.
 */
#include "models/network/connections/eos/EosLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"

#include <fmt/format.h>

namespace kestrin {
namespace {
using namespace logtext;

// The suffix is added after e() has run on kind, so it reaches the line exactly as written here.
std::string kindText(std::string_view kind, bool controls) {
    return e(kind) + (controls ? " controls" : "");
}
} // namespace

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
// The placeholders take the status before the hostname, the reverse of the parameter order; both
// are text by then, so swapped arguments would still compile.
void Log::tcpDisconnectedWithError(std::string_view kind, bool controls, std::string_view error,
                                   std::string_view hostname, const ConnectionStatus& status, const QUuid& id) {
    networkError(fmt::format("Disconnected from {} with error {} for connection {} [{}] ({})", kindText(kind, controls),
                             e(error), e(plainText(status)), e(hostname), uuidText(id)));
}

} // namespace kestrin
