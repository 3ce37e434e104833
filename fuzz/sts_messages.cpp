// Any bytes as one datagram of an STS controller, in both formats: the JSON
// reader refuses it as a whole or reads playbacks whose texts are composed;
// the plain-text reader never refuses. What is read then goes through the
// handler's bookkeeping twice, whose lists stay in cue order.
#include "families/sts/model/STSConnectionHandler.h"
#include "families/sts/model/STSMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

namespace {
using State = STSCue::State;
using Tracking = STSConnectionHandler::Tracking;

void checkOrder(const std::vector<STSCueProvider>& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (Tracking::cueOrder(list[i], list[i - 1])) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto text = STSMessages::decodeText(bytes);
    if (size > 0 && text.isEmpty()) std::abort();

    STSInfo info;
    try {
        info = STSMessages::decodeDatagram(bytes);
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    std::vector<STSCueProvider> rows;
    for (const auto& [name, cue] : info.playback.playbacks) {
        if (name != name.normalized(QString::NormalizationForm_C)) std::abort();
        if (STSCue::stateFromRaw(static_cast<int>(cue.state)) != cue.state) std::abort();
        rows.push_back({name, cue.number, {}, cue.label, cue.state});
    }
    Tracking tracking;
    const auto observed = [](const STSCueProvider& c) { return c.state != State::unknown; };
    const auto timed = [](const STSCueProvider& c) { return c.state == State::started; };
    for (int pass = 0; pass < 2; ++pass) {
        tracking.process(rows, observed, timed, STSTime{} + std::chrono::seconds(pass));
        checkOrder(tracking.cues);
        checkOrder(tracking.elapsedCues);
        if (!tracking.cues.empty() && !tracking.latestCue) std::abort();
        // The second pass over the same table changes no cue's time.
        if (pass == 1)
            for (const auto& cue : tracking.cues)
                if (cue.received != STSTime{}) std::abort();
    }
    return 0;
}
