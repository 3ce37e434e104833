// Any bytes as one datagram of a Hudson show controller: the reader refuses
// it as a whole or reads it; merged into the table of the datagrams before
// and tracked, every cue list holds each playback once, in cue order, and
// only the states it is meant to hold.
#include "families/hudson/model/HudsonCueTracking.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

using namespace kestrin;

namespace {
void checkList(const std::vector<HudsonCueProvider>& list, const HudsonPlayback& table, bool elapsed,
               const std::set<HudsonCue::State>& observed) {
    std::set<QString> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& provider = list[i];
        if (!seen.insert(provider.playback).second) std::abort();
        const auto* cue = table.find(provider.playback);
        if (!cue || cue->state != provider.state) std::abort();
        const bool counts = elapsed ? (cue->state == HudsonCue::State::running ||
                                       cue->state == HudsonCue::State::completed)
                                    : observed.count(cue->state) > 0;
        if (!counts) std::abort();
        if (!provider.number.contains(u'.')) std::abort();
        if (i > 0 && HudsonCueTracking::cueOrder(provider, list[i - 1])) std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HudsonInfo info;
    try {
        info = HudsonMessages::decodeDatagram(std::span<const std::uint8_t>(data, size));
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    for (const auto& [name, cue] : info.playback.playbacks)
        if (!std::isfinite(cue.cue)) std::abort();

    // The handler's merge and pass, across inputs as across datagrams.
    static HudsonPlayback merged;
    static HudsonCueTracking tracking;
    static int step = 0;
    for (const auto& [name, cue] : info.playback.playbacks) merged.insert(name, cue);
    if (merged.playbacks.size() > 4096) merged = info.playback;
    const std::set<HudsonCue::State> observed{HudsonCue::State::running, HudsonCue::State::loaded};
    tracking.process(merged, observed, HudsonTime{} + std::chrono::seconds(++step));
    checkList(tracking.cues, merged, false, observed);
    checkList(tracking.elapsedCues, merged, true, observed);
    for (const auto& [playback, transition] : tracking.playbackPreviousTransitions)
        if (transition.previousDuration() < 0) std::abort();
    return 0;
}
