// Any bytes as one datagram of an Emtech show controller: the reader refuses
// it as a whole or reads it, and what it read is within the datagram's bounds;
// the connection's records made from it hold only what it carried.
#include "families/emtech/model/EmtechCueRecords.h"
#include "families/emtech/model/EmtechMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EmtechInfo info;
    try {
        info = EmtechMessages::decodeDatagram(std::span<const std::uint8_t>(data, size));
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    // Every element costs bytes of the datagram.
    if ((info.playbacks.size() + info.axes.size()) * 2 > size) std::abort();
    if (!(info == info)) std::abort();

    // Taken twice (the second is a repeat, as after a changed observation),
    // then re-sent by a refresh.
    EmtechCueRecords records;
    const auto now = std::chrono::steady_clock::now();
    records.process(&info, now);
    records.info = info;
    records.process(&info, now + std::chrono::seconds(1));
    const auto resent = records.process(nullptr, now + std::chrono::seconds(2));
    if (!resent.cues || !resent.axes) std::abort();
    if (records.cues.size() != info.playbacks.size()) std::abort();
    if (records.elapsedCues.size() > records.cues.size()) std::abort();
    for (const auto& cue : records.elapsedCues)
        if (cue.state != EmtechPlayback::State::active || cue.received != now) std::abort();
    if (static_cast<std::size_t>(records.axes->size()) > info.axes.size()) std::abort();
    if (records.refreshSeeds().size() != records.elapsedCues.size() + (records.latestElapsedCue ? 1 : 0)) std::abort();
    return 0;
}
