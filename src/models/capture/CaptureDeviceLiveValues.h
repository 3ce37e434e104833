#pragma once

#include <QObject>

#include <optional>

namespace kestrin {

class RecordingFrameworkExposure;
class RecordingFrameworkFocus;
class RecordingFrameworkModel;
class RecordingFrameworkWhiteBalance;

// Seconds on the monotonic clock, for the frame-path throttles.
double absoluteTimeNow();

// The camera's current values as the capture layer last reported them; each
// is none until reported. Read on the main thread.
class CaptureDeviceLiveValues : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The camera is read at most this often.
    static constexpr double refreshInterval = 1.0 / 15.0;

    // Called for every video frame on the queue that delivers frames: within
    // the interval it returns after one clock read; otherwise it reads the
    // source's exposure, focus and white-balance values (none for the
    // capabilities it lacks) and sets them on the main thread.
    void refresh(RecordingFrameworkModel* source);
    void refresh(RecordingFrameworkModel* source, double now);
    // The same from the controls themselves, where the camera's controls are
    // not its framework's; a control left out reads as none.
    void refreshControls(const RecordingFrameworkExposure* exposure, const RecordingFrameworkFocus* focus,
                         const RecordingFrameworkWhiteBalance* whiteBalance, double now);
    // Every value back to none, on the main thread.
    void reset();

    std::optional<float> shutterDuration() const { return shutterDuration_; }
    std::optional<float> iso() const { return iso_; }
    std::optional<float> lensPosition() const { return lensPosition_; }
    std::optional<float> whiteBalanceTemperature() const { return whiteBalanceTemperature_; }
    std::optional<float> whiteBalanceTint() const { return whiteBalanceTint_; }

    void setShutterDuration(std::optional<float> value);
    void setIso(std::optional<float> value);
    void setLensPosition(std::optional<float> value);
    void setWhiteBalanceTemperature(std::optional<float> value);
    void setWhiteBalanceTint(std::optional<float> value);

Q_SIGNALS:
    void shutterDurationChanged();
    void isoChanged();
    void lensPositionChanged();
    void whiteBalanceTemperatureChanged();
    void whiteBalanceTintChanged();

private:
    double lastUpdateTime_ = 0; // touched only on the thread that refreshes
    std::optional<float> shutterDuration_;
    std::optional<float> iso_;
    std::optional<float> lensPosition_;
    std::optional<float> whiteBalanceTemperature_;
    std::optional<float> whiteBalanceTint_;
};

} // namespace kestrin
