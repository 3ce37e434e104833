// Any bytes as one datagram of a ShowMotion controller: the reader refuses
// it as a whole or reads a playback whose cue has a number text.
#include "families/showmotion/model/ShowMotionMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ShowMotionInfo info;
    try {
        info = ShowMotionMessages::decodeDatagram(std::span<const std::uint8_t>(data, size));
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    if (!std::isfinite(info.playback.cue)) std::abort();
    const auto number = CueFeedDatagram::cueNumberText(info.playback.cue);
    if (!number.contains(u'.')) std::abort();
    if (ShowMotionPlayback::stateFromRaw(static_cast<int>(info.playback.state)) != info.playback.state) std::abort();
    return 0;
}
