#pragma once

#include "models/capture/CaptureFormat.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

// An angle in degrees to the image orientation that turns a picture by it:
// multiples of 90 (either sign, any number of turns) map to up, right, down
// and left; anything else, NaN included, is up.
ImageOrientation imageOrientation(double rotationDegrees);

// Follows how far one camera's picture must turn to keep the horizon level,
// for the preview and for captured frames. Linux has no sensor for it; the
// platform answers a fixed mount angle, tests a fake.
class RotationCoordinator {
public:
    using Token = std::shared_ptr<void>; // dropping it ends the observation
    virtual ~RotationCoordinator() = default;
    virtual double videoRotationAngleForHorizonLevelPreview() const = 0;
    virtual double videoRotationAngleForHorizonLevelCapture() const = 0;
    // New values only, never the current one, on whatever thread the source uses.
    virtual Token observePreviewAngle(std::function<void(double)> changed) = 0;
    virtual Token observeCaptureAngle(std::function<void(double)> changed) = 0;
};

// Makes a coordinator for a camera (by unique id) and the preview layer, if
// any; none when the camera has no rotation to report.
using RotationCoordinatorFactory =
    std::function<std::unique_ptr<RotationCoordinator>(const QString& deviceId, const void* previewLayer)>;
// A camera mounted at a fixed angle that never turns.
RotationCoordinatorFactory fixedRotationCoordinatorFactory(double mountAngle);

class CaptureDeviceRotationDelegate {
public:
    virtual ~CaptureDeviceRotationDelegate() = default;
    virtual void captureRotationAngleDidChange(double previewRotationAngle) = 0;
};

// The rotation of the current camera. configure, reset and updateLayer run
// on the main thread; the coordinator's observers call back on its thread,
// and the angles they write are plain members, as the engine expects.
class CaptureDeviceRotation : public QObject {
    Q_OBJECT
public:
    explicit CaptureDeviceRotation(RotationCoordinatorFactory factory, QObject* parent = nullptr);

    // Follows a camera; the same camera again changes nothing.
    void configure(const QString& deviceId);
    // Stops following; tells the delegate 0 and keeps the last orientation.
    void reset();
    // The preview view's layer; used when the next coordinator is made.
    void updateLayer(const void* layer);
    void recomputeAngles(double previewAngle);

    void setDelegate(CaptureDeviceRotationDelegate* delegate);
    CaptureDeviceRotationDelegate* delegate() const { return delegate_; }
    const void* layer() const { return layer_; }
    const std::optional<QString>& device() const { return device_; }
    bool isFollowing() const { return rotationCoordinator_ != nullptr; }

    double previewRotationAngle() const { return previewRotationAngle_; }
    double captureRotationAngle() const { return captureRotationAngle_; }
    std::optional<double> previewCaptureRelativeAngle() const { return previewCaptureRelativeAngle_; }
    ImageOrientation presentationOrientation() const { return presentationOrientation_; }

Q_SIGNALS:
    void layerChanged();

private:
    RotationCoordinatorFactory factory_;
    std::unique_ptr<RotationCoordinator> rotationCoordinator_;
    std::vector<RotationCoordinator::Token> rotationObservers_;
    std::optional<QString> device_;
    const void* layer_ = nullptr;
    CaptureDeviceRotationDelegate* delegate_ = nullptr; // the engine, which outlives this
    double previewRotationAngle_ = 0;
    double captureRotationAngle_ = 0;
    std::optional<double> previewCaptureRelativeAngle_;
    ImageOrientation presentationOrientation_ = ImageOrientation::up;
    // Observers hold this weakly: a late callback after destruction does nothing.
    std::shared_ptr<CaptureDeviceRotation*> self_;
};

} // namespace kestrin
