// The ETC Response family's fixed log messages.
#include "families/etcresponse/model/ETCResponseLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

KESTRIN_LOG_CATEGORY(etcResponseError, logger, error, "[ETC Response] ")

void Log::etcResponseParseFailed(std::string_view text) {
    etcResponseError(fmt::format("Failed to parse ETC Response message with error: {}", e(text)));
}

void Log::etcResponseParseFailedRepeated(std::uint64_t count, std::string_view text, std::string_view sender) {
    etcResponseError(fmt::format("Failed to parse {} more ETC Response messages with error: {} (from {})", count,
                                 e(text), e(sender)));
}

} // namespace kestrin
