/*
 * Keeps the rotation angles of one camera current and derives from them the orientation in which
 * its picture is presented. Following a camera makes a coordinator through the injected factory,
 * reads both angles once, then subscribes to later changes. Every preview angle goes through
 * recomputeAngles, which also informs the delegate, while capture angles are just stored. Layer,
 * device and angles are shared plain members, so the order of assignments in configure and reset
 * matters.
 */
#include "models/capture/CaptureDeviceRotation.h"

#include <cmath>

namespace kestrin {

ImageOrientation imageOrientation(double rotationDegrees) {
    // fmod keeps the sign of its first argument, hence the negative cases below: 450 gives 90
    // (right), -450 gives -90 (left).
    const double r = std::fmod(rotationDegrees, 360.0);
    if (r == 0) {
        return ImageOrientation::up;
    }
    if (r == 90 || r == -270) {
        return ImageOrientation::right;
    }
    if (r == 180 || r == -180) {
        return ImageOrientation::down;
    }
    if (r == 270 || r == -90) {
        return ImageOrientation::left;
    }
    return ImageOrientation::up;
}

namespace {
class FixedRotationCoordinator : public RotationCoordinator {
public:
    explicit FixedRotationCoordinator(double angle) : angle_(angle) {}
    double videoRotationAngleForHorizonLevelPreview() const override { return angle_; }
    double videoRotationAngleForHorizonLevelCapture() const override { return angle_; }
    // The callback is dropped because the angle cannot change; the token is non-null but ends
    // nothing when released.
    Token observePreviewAngle(std::function<void(double)>) override { return std::make_shared<int>(0); }
    Token observeCaptureAngle(std::function<void(double)>) override { return std::make_shared<int>(0); }

private:
    double angle_;
};
} // namespace

RotationCoordinatorFactory fixedRotationCoordinatorFactory(double mountAngle) {
    return [mountAngle](const QString&, const void*) { return std::make_unique<FixedRotationCoordinator>(mountAngle); };
}

CaptureDeviceRotation::CaptureDeviceRotation(RotationCoordinatorFactory factory, QObject* parent)
    : QObject(parent), factory_(std::move(factory)), self_(std::make_shared<CaptureDeviceRotation*>(this)) {}

void CaptureDeviceRotation::recomputeAngles(double previewAngle) {
    previewRotationAngle_ = previewAngle;
    // The difference is taken once per coordinator and then held, so later preview angles reach
    // the delegate without turning the presentation. With preview 90 and capture 0 it is 90,
    // giving right; a later preview of 180 still gives right.
    if (!previewCaptureRelativeAngle_) {
        previewCaptureRelativeAngle_ = previewAngle - captureRotationAngle_;
    }
    presentationOrientation_ = imageOrientation(*previewCaptureRelativeAngle_);
    if (delegate_) {
        delegate_->captureRotationAngleDidChange(previewAngle);
    }
}

void CaptureDeviceRotation::configure(const QString& deviceId) {
    if (device_ == deviceId) {
        return;
    }
    device_ = deviceId;
    // The old coordinator's observations end before it goes.
    rotationObservers_.clear();
    // The layer is handed over here and not afterwards, so a new layer takes effect once another
    // coordinator is made.
    rotationCoordinator_ = factory_ ? factory_(deviceId, layer_) : nullptr;
    if (!rotationCoordinator_) {
        return;
    }
    previewCaptureRelativeAngle_.reset();
    // Must precede recomputeAngles, which subtracts this angle from the preview angle. Both are
    // read directly because observers do not report the current value.
    captureRotationAngle_ = rotationCoordinator_->videoRotationAngleForHorizonLevelCapture();
    recomputeAngles(rotationCoordinator_->videoRotationAngleForHorizonLevelPreview());
    const std::weak_ptr<CaptureDeviceRotation*> weak = self_;
    rotationObservers_.push_back(rotationCoordinator_->observePreviewAngle([weak](double angle) {
        if (const auto self = weak.lock()) {
            (*self)->recomputeAngles(angle);
        }
    }));
    rotationObservers_.push_back(rotationCoordinator_->observeCaptureAngle([weak](double angle) {
        if (const auto self = weak.lock()) {
            (*self)->captureRotationAngle_ = angle;
        }
    }));
}

void CaptureDeviceRotation::reset() {
    rotationObservers_.clear();
    rotationCoordinator_.reset();
    device_.reset();
    // Runs while the relative angle is still set, so the orientation is computed from it again and
    // stays the same. Clearing that angle first would make 0 minus the capture angle the new
    // orientation.
    recomputeAngles(0);
    captureRotationAngle_ = 0;
    previewCaptureRelativeAngle_.reset();
}

void CaptureDeviceRotation::updateLayer(const void* layer) {
    const bool changed = layer != layer_;
    layer_ = layer;
    if (changed) {
        Q_EMIT layerChanged();
    }
}

void CaptureDeviceRotation::setDelegate(CaptureDeviceRotationDelegate* delegate) {
    delegate_ = delegate;
}

} // namespace kestrin
