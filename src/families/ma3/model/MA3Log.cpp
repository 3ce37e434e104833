// The grandMA3 family's fixed log messages.
#include "families/ma3/model/MA3Log.h"

#include "families/ma3/model/MA3Connection.h"
#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

// Both categories carry the same prefix and differ only in level; each message below goes out
// through one of them.
KESTRIN_LOG_CATEGORY(ma3Info, logger, info, "[grandMA3] ")
KESTRIN_LOG_CATEGORY(ma3Error, logger, error, "[grandMA3] ")

namespace {

// The status and id as every transport line ends.
std::string statusAndId(const MA3Connection& connection) {
    // QUuid writes its hexadecimal digits in lower case, so the id is raised to upper case here.
    // Every line that names a connection gets its ending from this one place, which keeps the ids
    // searchable in a single spelling.
    return fmt::format("{} ({})", e(plainText(connection.info().status())),
                       connection.id().toString(QUuid::WithoutBraces).toUpper().toStdString());
}

std::string host(const MA3Connection& connection) { return e(connection.hostname().toStdString()); }

} // namespace

void Log::ma3ConnectedTCP(const MA3Connection& connection) {
    ma3Info(fmt::format("Connected to TCP server at [{}] for connection {}", host(connection), statusAndId(connection)));
}

void Log::ma3ListeningUDP(const MA3Connection& connection) {
    ma3Info(fmt::format("Listening over UDP for connection {}", statusAndId(connection)));
}

void Log::ma3DisconnectedTCP(const MA3Connection& connection, std::optional<std::string_view> error) {
    // The presence of the error picks the branch, not its content: an empty but present text is
    // still logged as a failure.
    if (error) {
        ma3Error(fmt::format("Connection to TCP server at [{}] for connection {} failed with error {}", host(connection),
                             statusAndId(connection), e(*error)));
        return;
    }
    ma3Info(fmt::format("Disconnected from TCP server at [{}] for connection {}", host(connection),
                        statusAndId(connection)));
}

void Log::ma3ListeningUDPFailed(const MA3Connection& connection, std::string_view error) {
    ma3Error(fmt::format("Listening over UDP failed for connection {} with error {}", statusAndId(connection), e(error)));
}

void Log::ma3StoppedListeningUDP(const MA3Connection& connection) {
    ma3Info(fmt::format("Stopped listening over UDP for connection {}", statusAndId(connection)));
}

void Log::ma3OSCParseFailed(std::optional<std::string_view> error) {
    // Only an absent description turns into "Unknown"; an empty one goes through e like other
    // text.
    ma3Error(fmt::format("Failed to parse OSC message with error: {}", error ? e(*error) : std::string("Unknown")));
}

void Log::ma3OSCParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view sender) {
    // The count is written as given. Zero is not held back here and would read "0 more failures",
    // so the caller decides whether a summary is due.
    ma3Error(fmt::format("{} more failures to parse OSC messages ({}) from {}", count, e(kind), e(sender)));
}

void Log::ma3MessageRefused(std::string_view reason, std::string_view sender) {
    ma3Error(fmt::format("Refused a grandMA3 message: {} (from {})", e(reason), e(sender)));
}

void Log::ma3MessageRefusedRepeated(std::uint64_t count, std::string_view reason, std::string_view sender) {
    // With a count of 12 the line starts "Refused 12 more grandMA3 messages".
    ma3Error(fmt::format("Refused {} more grandMA3 messages: {} (from {})", count, e(reason), e(sender)));
}

} // namespace kestrin
