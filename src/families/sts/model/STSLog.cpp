// The STS family's fixed log messages.
#include "families/sts/model/STSLog.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

KESTRIN_LOG_CATEGORY(stsError, logger, error, "[STS] ")

void Log::stsParseFailed(std::string_view error) {
    stsError(fmt::format("Failed to parse STS message with error: {}", e(error)));
}

} // namespace kestrin
