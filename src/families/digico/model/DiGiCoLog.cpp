#include "families/digico/model/DiGiCoLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {

KESTRIN_LOG_CATEGORY(digicoInfo, logger, info, "[DiGiCo] ")
KESTRIN_LOG_CATEGORY(digicoError, logger, error, "[DiGiCo] ")

} // namespace kestrin

namespace kestrin::Log {
using namespace logtext;

namespace {

std::string who(const DiGiCoSubject& s) {
    return fmt::format("{} ({})", e(s.name.toStdString()), s.id.toString(QUuid::WithoutBraces).toUpper().toStdString());
}
std::string host(const DiGiCoSubject& s) { return e(s.host.toStdString()); }

} // namespace

void digicoListening(const DiGiCoSubject& s) { digicoInfo(fmt::format("Listening over UDP for connection {}", who(s))); }

void digicoConsoleReplied(const DiGiCoSubject& s) {
    digicoInfo(fmt::format("Console at [{}] replied for connection {}", host(s), who(s)));
}

void digicoConsoleRepliedWithError(const DiGiCoSubject& s, std::string_view error) {
    digicoError(fmt::format("Console at [{}] replied with error {} for connection {}", host(s), e(error), who(s)));
}

void digicoConsoleStoppedReplying(const DiGiCoSubject& s) {
    digicoError(fmt::format("Console at [{}] stopped replying for connection {}", host(s), who(s)));
}

void digicoConnectionFailed(const DiGiCoSubject& s, std::string_view error) {
    digicoError(fmt::format("Connection {} failed with error {}", who(s), e(error)));
}

void digicoStoppedListening(const DiGiCoSubject& s) {
    digicoInfo(fmt::format("Stopped listening over UDP for connection {}", who(s)));
}

void digicoSendFailed(std::string_view error) { digicoError(fmt::format("Failed to send with error {}", e(error))); }

void digicoSessionChanged(std::string_view sessionFilename) {
    digicoInfo(fmt::format("Session changed to [{}], rebuilding the channel inventory", e(sessionFilename)));
}

void digicoRequerying(std::int64_t count) {
    digicoInfo(fmt::format("Re-querying {} channel(s) the console has not fully reported", count));
}

void digicoNoInventory() { digicoError("Console is answering but has not reported any channels"); }

void digicoReplyRefused(std::string_view reason, std::string_view sender) {
    digicoError(fmt::format("Refused a console reply: {} (from {})", reason, e(sender)));
}

void digicoReplyRefusedRepeated(std::uint64_t count, std::string_view reason, std::string_view sender) {
    digicoError(fmt::format("{} more console replies refused: {} (from {})", count, reason, e(sender)));
}

void digicoReplyTextCut(std::size_t maximumBytes, std::string_view sender) {
    digicoError(fmt::format("Took a console reply with a text longer than the console sends, cut to {} bytes (from {})",
                            maximumBytes, e(sender)));
}

void digicoReplyTextCutRepeated(std::uint64_t count, std::size_t maximumBytes, std::string_view sender) {
    digicoError(fmt::format("{} more console replies taken with a text cut to {} bytes (from {})", count, maximumBytes,
                            e(sender)));
}

} // namespace kestrin::Log
