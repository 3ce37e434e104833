/*
 * Measures the exposure error on the calling thread and corrects it on the main thread. The
 * process overloads end in processControls, which limits the rate, reads the offset, ISO and
 * shutter, and posts them by value to correct. That step decides from the configuration which of
 * the two may move and sends the camera a new pair.
 */
#include "models/capture/AutoExposureLoop.h"

#include "foundation/MainQueue.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"

#include <chrono>
#include <cmath>

namespace kestrin {

void AutoExposureLoop::process(RecordingFrameworkModel* source, const std::weak_ptr<AutoExposureTarget>& engine) {
    process(source, engine, absoluteTimeNow());
}

void AutoExposureLoop::process(RecordingFrameworkModel* source, const std::weak_ptr<AutoExposureTarget>& engine,
                               double now) {
    processControls(capability<RecordingFrameworkExposure>(source), engine, now);
}

void AutoExposureLoop::processControls(const RecordingFrameworkExposure* exposure,
                                       const std::weak_ptr<AutoExposureTarget>& engine, double now) {
    if (!exposure || engine.expired()) {
        return;
    }
    if (now - lastUpdateTime_ < interval) {
        return;
    }
    const auto offset = exposure->exposureTargetOffset();
    // The negated comparison also skips an offset that is not a number. A small error still
    // restarts the interval.
    if (!offset || !(std::fabs(*offset) >= 0.2f)) {
        lastUpdateTime_ = now;
        return;
    }
    const auto shutter = exposure->currentShutterDuration();
    const auto iso = exposure->currentISO();
    lastUpdateTime_ = now;
    // The engine can go away before the main thread gets here, so only a weak reference travels
    // and is locked again on arrival.
    postToMain(engine, [engine, d = *offset, iso, shutter] {
        if (const auto target = engine.lock()) {
            correct(*target, d, iso, shutter);
        }
    });
}

void AutoExposureLoop::correct(AutoExposureTarget& engine, float offset, std::optional<float> iso,
                               std::optional<float> shutterDuration) {
    const auto* configuration = engine.videoCaptureDeviceConfiguration();
    if (!configuration || configuration->exposureMode() != CaptureDeviceExposure::Mode::locked ||
        configuration->exposureLocked()) {
        return;
    }
    const auto capabilities = engine.exposureCapabilities();
    if (!capabilities) {
        return;
    }
    // An offset of +1 gives 2^-0.4, about 0.76, and so less exposure; -1 gives about 1.32.
    const auto factor = static_cast<float>(std::pow(2.0, -0.4 * static_cast<double>(offset)));
    if (configuration->shutterPinned() && !configuration->isoPinned()) {
        if (!iso || !capabilities->isoRange) {
            return;
        }
        const auto& range = *capabilities->isoRange;
        // The operator's ISO ceiling can only lower the device's: ISO 700 times 1.32 stops at a
        // ceiling of 800. The lower bound is applied last, so it wins over a ceiling set beneath
        // it.
        const float upper = std::min(configuration->isoMax().value_or(range.upperBound), range.upperBound);
        const float next = std::max(range.lowerBound, std::min(factor * *iso, upper));
        engine.setShutterDurationAndISO(configuration->shutterDuration(), next);
    } else if (configuration->isoPinned() && !configuration->shutterPinned()) {
        if (!shutterDuration || !capabilities->shutterDurationRange) {
            return;
        }
        const auto& range = *capabilities->shutterDurationRange;
        const float next = std::max(range.lowerBound, std::min(factor * *shutterDuration, range.upperBound));
        engine.setShutterDurationAndISO(next, configuration->iso());
    }
}

} // namespace kestrin
