#include "models/capture/CaptureDeviceLiveValues.h"

#include <cmath>

namespace kestrin {

namespace {
// A NaN always counts as a change.
bool same(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (!std::isnan(*a) && !std::isnan(*b) && *a == *b);
}
} // namespace

#define KESTRIN_LIVE_SETTER(Setter, member, signal) \
    void CaptureDeviceLiveValues::Setter(std::optional<float> value) { \
        if (same(member, value)) { \
            return; \
        } \
        member = value; \
        Q_EMIT signal(); \
    }
KESTRIN_LIVE_SETTER(setShutterDuration, shutterDuration_, shutterDurationChanged)
KESTRIN_LIVE_SETTER(setIso, iso_, isoChanged)
KESTRIN_LIVE_SETTER(setLensPosition, lensPosition_, lensPositionChanged)
KESTRIN_LIVE_SETTER(setWhiteBalanceTemperature, whiteBalanceTemperature_, whiteBalanceTemperatureChanged)
KESTRIN_LIVE_SETTER(setWhiteBalanceTint, whiteBalanceTint_, whiteBalanceTintChanged)
#undef KESTRIN_LIVE_SETTER

} // namespace kestrin
