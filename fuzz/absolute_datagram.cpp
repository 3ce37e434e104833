// Any bytes as one datagram of an Absolute show controller: the reader
// refuses it as a whole or reads it, a cue provider made from it holds a
// time for running playbacks only, and the states text names every playback
// asked for.
#include "families/absolute/model/AbsoluteMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AbsoluteInfo info;
    try {
        info = AbsoluteMessages::decodeDatagram(std::span<const std::uint8_t>(data, size));
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    static std::optional<AbsoluteCueProvider> previous;
    const AbsoluteTime now{std::chrono::seconds(size)};
    const auto provider = AbsoluteCueProvider::make(info, previous ? &*previous : nullptr, now);
    if (provider.playbacksReceived.size() > provider.playbacks.size()) std::abort();
    std::vector<std::int64_t> numbers;
    for (const auto& [number, playback] : provider.playbacks) {
        if ((playback.state == AbsolutePlaybackInfo::State::running) != provider.received(number).has_value())
            std::abort();
        numbers.push_back(number);
    }
    numbers.push_back(INT64_MIN);
    if (provider.playbackStatesText(numbers).count(QStringLiteral(", ")) < static_cast<qsizetype>(numbers.size() - 1))
        std::abort();
    previous = provider;
    return 0;
}
