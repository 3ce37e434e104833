#pragma once

#include <QObject>

#include <optional>

namespace kestrin {

// The camera's current values as the capture layer last reported them; each
// is none until reported. Read on the main thread.
class CaptureDeviceLiveValues : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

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
    std::optional<float> shutterDuration_;
    std::optional<float> iso_;
    std::optional<float> lensPosition_;
    std::optional<float> whiteBalanceTemperature_;
    std::optional<float> whiteBalanceTint_;
};

} // namespace kestrin
