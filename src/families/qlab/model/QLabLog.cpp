#include "families/qlab/model/QLabLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

void Log::qlabInfo(std::string_view message) { networkInfo(message); }
void Log::qlabError(std::string_view message) { networkError(message); }

void Log::qlabPeerFailure(LogRepeatFilter& filter, std::string_view prefix, std::string_view kind,
                          std::string_view source, std::string_view detail) {
    const auto verdict = filter.note(kind, source);
    if (verdict.logInFull) {
        qlabError(fmt::format("{}{} from {}: {}", prefix, kind, e(source), Log::escaped(detail, 256)));
    }
    if (verdict.repeats > 0) {
        qlabError(fmt::format("{}{} more ({}) from {}", prefix, verdict.repeats, kind, e(verdict.source)));
    }
}

} // namespace kestrin
