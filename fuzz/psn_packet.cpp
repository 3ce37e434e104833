// Any bytes as one PosiStageNet datagram: the reader returns points, names or
// an error, never reads past the bytes, and its points are finite or come
// straight from the floats sent; merged into a store, the store stays within
// its capacity and holds no non-finite point. The trackers read by number
// into a second store leave it holding the same points as the first.
#include "families/psn/model/PSNMessages.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto units = size > 0 ? AutoPoint::positionUnitsFromRaw(1 + data[0] % 4) : std::nullopt;
    const auto parsed = psn::parsePacket(std::span<const std::uint8_t>(data, size),
                                         units.value_or(AutoPoint::SourcePositionUnits::meters),
                                         AutoPoint::SourceRotationUnits::radians);
    static AutomationConnectionInput store;
    static AutomationConnectionInput byNumber;
    static std::vector<NumberedAutoPoint> trackers;
    const auto read = psn::readPacket(std::span<const std::uint8_t>(data, size),
                                      units.value_or(AutoPoint::SourcePositionUnits::meters),
                                      AutoPoint::SourceRotationUnits::radians, trackers);
    if (const auto* points = std::get_if<std::vector<AutoPoint>>(&parsed)) {
        if (points->size() * 4 > size) std::abort(); // each tracker costs a chunk header at least
        if (!std::holds_alternative<psn::TrackersRead>(read) || trackers.size() != points->size()) std::abort();
        store.receivePoints(*points, false, false);
        byNumber.receiveNumberedPoints(trackers, points->empty() ? std::chrono::system_clock::time_point{}
                                                                 : points->front().lastReceived);
    } else if (const auto* infos = std::get_if<std::vector<AutoPointInfo>>(&parsed)) {
        if (infos->size() * 4 > size) std::abort();
        store.applyPointInfo(*infos);
        byNumber.applyPointInfo(*infos);
    } else if (std::get<psn::PSNError>(parsed).description().empty()) {
        std::abort();
    }
    if (store.pointCount() > AutomationConnectionInput::maximumPoints) std::abort();
    if (store.refusedNonFiniteCount() != byNumber.refusedNonFiniteCount() ||
        store.refusedOverCapacityCount() != byNumber.refusedOverCapacityCount())
        std::abort();
    if (store.pointCount() != byNumber.pointCount()) std::abort();
    for (const auto& point : store.internalPoints()) {
        if (!point.isFinite()) std::abort();
        const auto twin = byNumber.internalPoint(point.address);
        if (!twin || twin->position != point.position || twin->rotation != point.rotation || twin->name != point.name ||
            twin->systemName != point.systemName)
            std::abort();
    }
    return 0;
}
