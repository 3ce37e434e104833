/*
 * Builds the channel counts to choose from on a copy, leaving the caller's list alone.
 */
#include "models/settings/AudioChannelCounts.h"

#include <algorithm>

namespace kestrin {

std::vector<std::int64_t> audioChannelCountOptions(const std::vector<std::int64_t>& counts, std::int64_t including) {
    if (counts.empty()) return {};
    std::vector<std::int64_t> options = counts;
    options.push_back(including);
    std::sort(options.begin(), options.end());
    // Unique drops only neighbouring repeats, so the sort must come first: {8, 2} with 2 becomes
    // {2, 2, 8}, then {2, 8}.
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

} // namespace kestrin
