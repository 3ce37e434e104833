#include "families/hudson/model/HudsonCueTracking.h"

#include <vector>

namespace kestrin {

void HudsonCueTracking::process(const HudsonPlayback& table, const std::set<HudsonCue::State>& observed,
                                HudsonTime now) {
    std::vector<HudsonCueProvider> rows;
    rows.reserve(table.playbacks.size());
    for (const auto& [name, cue] : table.playbacks)
        rows.push_back({name, HudsonMessages::cueNumberText(cue.cue), {}, cue.label, cue.state});
    process(
        rows, [&](const HudsonCueProvider& cue) { return observed.count(cue.state) > 0; },
        [](const HudsonCueProvider& cue) {
            return cue.state == HudsonCue::State::running || cue.state == HudsonCue::State::completed;
        },
        now);
}

} // namespace kestrin
