#pragma once

#include <cstdint>
#include <vector>

namespace kestrin {

// The counts a device reports are filtered by the capture side's
// supportedAudioChannelCounts (models/capture/DeckLinkDeviceInfo.h).

// The picker's choices: the counts with the current one added, each once,
// ascending; none at all when the device offers none.
std::vector<std::int64_t> audioChannelCountOptions(const std::vector<std::int64_t>& counts, std::int64_t including);

} // namespace kestrin
