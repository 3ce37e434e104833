// Any bytes as one PosiStageNet datagram: the reader returns points, names or
// an error, never reads past the bytes, and its points are finite or come
// straight from the floats sent; merged into a store, the store stays within
// its capacity and holds no non-finite point.
#include "families/psn/model/PSNMessages.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto units = size > 0 ? AutoPoint::positionUnitsFromRaw(1 + data[0] % 4) : std::nullopt;
    const auto parsed = psn::parsePacket(std::span<const std::uint8_t>(data, size),
                                         units.value_or(AutoPoint::SourcePositionUnits::meters),
                                         AutoPoint::SourceRotationUnits::radians);
    static AutomationConnectionInput store;
    if (const auto* points = std::get_if<std::vector<AutoPoint>>(&parsed)) {
        if (points->size() * 4 > size) std::abort(); // each tracker costs a chunk header at least
        store.receivePoints(*points, false, false);
    } else if (const auto* infos = std::get_if<std::vector<AutoPointInfo>>(&parsed)) {
        if (infos->size() * 4 > size) std::abort();
        store.applyPointInfo(*infos);
    } else if (std::get<psn::PSNError>(parsed).description().empty()) {
        std::abort();
    }
    if (store.internalPoints().size() > AutomationConnectionInput::maximumPoints) std::abort();
    for (const auto& [address, point] : store.internalPoints())
        if (!point.isFinite()) std::abort();
    return 0;
}
