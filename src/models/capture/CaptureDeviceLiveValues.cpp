/*
 * Publishes a camera's current exposure, focus and white balance values, with a signal for each
 * one that changes. A refresh reads the values on the calling thread, at most once per
 * refreshInterval, and posts them to the main queue, where the setters store and announce them. A
 * reset posts empty values by the same path.
 */
#include "models/capture/CaptureDeviceLiveValues.h"

#include "foundation/MainQueue.h"
#include "models/capture/RecordingFrameworkModel.h"

#include <chrono>

#include <cmath>

namespace kestrin {

namespace {
// A NaN always counts as a change.
bool same(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // At this point both are set or both are empty, so an empty a means equal. Values are compared
    // exactly, with no tolerance.
    return !a || (!std::isnan(*a) && !std::isnan(*b) && *a == *b);
}
} // namespace

// The member is assigned before the signal goes out, so a directly connected slot already reads
// the new value.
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

double absoluteTimeNow() {
    // Seconds on a clock that never steps back when the system time is changed. Its starting point
    // is unspecified, so only differences between two readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CaptureDeviceLiveValues::refresh(RecordingFrameworkModel* source) { refresh(source, absoluteTimeNow()); }

void CaptureDeviceLiveValues::refresh(RecordingFrameworkModel* source, double now) {
    refreshControls(capability<RecordingFrameworkExposure>(source), capability<RecordingFrameworkFocus>(source),
            capability<RecordingFrameworkWhiteBalance>(source), now);
}

void CaptureDeviceLiveValues::refreshControls(const RecordingFrameworkExposure* exposure,
                                              const RecordingFrameworkFocus* focus,
                                              const RecordingFrameworkWhiteBalance* whiteBalance, double now) {
    // A call that comes too soon returns before anything is read from the camera. The times passed
    // in must all come from one clock.
    if (now - lastUpdateTime_ < refreshInterval) {
        return;
    }
    lastUpdateTime_ = now;
    // Values of a control that is not there stay empty and are posted as such, which clears what
    // an earlier camera left behind.
    std::optional<float> shutter, iso, lens, temperature, tint;
    if (exposure) {
        shutter = exposure->currentShutterDuration();
        iso = exposure->currentISO();
    }
    if (focus) {
        lens = focus->currentLensPosition();
    }
    if (whiteBalance) {
        temperature = whiteBalance->currentWhiteBalanceTemperature();
        tint = whiteBalance->currentWhiteBalanceTint();
    }
    // The values are captured by copy, so the posted work does not touch the exposure, focus or
    // white balance objects.
    postToMain(this, [this, shutter, iso, lens, temperature, tint] {
        setShutterDuration(shutter);
        setIso(iso);
        setLensPosition(lens);
        setWhiteBalanceTemperature(temperature);
        setWhiteBalanceTint(tint);
    });
}

// Leaves lastUpdateTime_ alone, so a refresh soon after a reset can still be skipped and the
// values stay empty until a later one.
void CaptureDeviceLiveValues::reset() {
    postToMain(this, [this] {
        setShutterDuration(std::nullopt);
        setIso(std::nullopt);
        setLensPosition(std::nullopt);
        setWhiteBalanceTemperature(std::nullopt);
        setWhiteBalanceTint(std::nullopt);
    });
}

} // namespace kestrin
