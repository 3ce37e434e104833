#pragma once

#include "models/capture/CaptureDeviceControls.h"

#include <memory>
#include <optional>

namespace kestrin {

class RecordingFrameworkExposure;
class RecordingFrameworkModel;
class VideoCaptureDeviceConfiguration;

// What the exposure loop needs of the recording engine, on the main thread.
class AutoExposureTarget {
public:
    virtual ~AutoExposureTarget() = default;
    // The operator's camera adjustments; none once the coordinator is gone.
    virtual const VideoCaptureDeviceConfiguration* videoCaptureDeviceConfiguration() const = 0;
    virtual std::optional<CaptureDeviceExposure> exposureCapabilities() const = 0;
    virtual void setShutterDurationAndISO(float seconds, float iso) = 0;
};

// Keeps exposure on target while the operator locked the mode and pinned
// exactly one of shutter and ISO: at most 6 times a second it moves the other
// one 40 % of the way (in EV) towards the target. The configuration keeps
// the operator's value; only the camera gets the corrected one.
class AutoExposureLoop {
public:
    static constexpr double interval = 1.0 / 6.0;

    // On the frame queue; the correction itself runs on the main thread.
    void process(RecordingFrameworkModel* source, const std::weak_ptr<AutoExposureTarget>& engine);
    void process(RecordingFrameworkModel* source, const std::weak_ptr<AutoExposureTarget>& engine, double now);
    // The same from the exposure controls themselves.
    void processControls(const RecordingFrameworkExposure* exposure, const std::weak_ptr<AutoExposureTarget>& engine,
                         double now);

    // The main-thread half, given the measured offset and current values.
    static void correct(AutoExposureTarget& engine, float offset, std::optional<float> iso,
                        std::optional<float> shutterDuration);

private:
    double lastUpdateTime_ = 0; // touched only on the thread that processes
};

} // namespace kestrin
