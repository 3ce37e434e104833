// The grandMA2 family's fixed log messages.
#include "families/ma2/model/MA2Log.h"

#include "foundation/LogText.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

// The two functions below pass ma2Error on, so the shared texts come out in this category.
KESTRIN_LOG_CATEGORY(ma2Error, logger, error, "[grandMA2] ")

void Log::ma2InputConnectionAddFailed(std::string_view error) { inputConnectionAddFailed(error, &Log::ma2Error); }
void Log::ma2InputAddFailed(std::string_view error) { inputAddFailed(error, &Log::ma2Error); }

// Takes the limit as kept: with a maximum of 100, the 101st executor is the first refused.
void Log::ma2ExecutorTableFull(std::size_t maximum) {
    ma2Error(fmt::format("A sender named more than {} executors; cues of further executors are not kept", maximum));
}

} // namespace kestrin
