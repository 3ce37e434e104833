#pragma once

#include <QWidget>

namespace kestrin {

class CaptureDeviceRotation;

// An invisible view, the back layer of the main window's detail area, that
// hands a preview layer to the capture rotation tracker once, when it is
// made, so that the tracker can follow the preview's orientation. Linux has no
// video preview layer: the layer is an object of its own, attached to no
// capture source and showing nothing, that the tracker keeps from then on.
// Main thread.
class CameraRotationObserverView : public QWidget {
    Q_OBJECT
public:
    explicit CameraRotationObserverView(CaptureDeviceRotation* rotation, QWidget* parent = nullptr);

    // The layer handed to the tracker; none without a tracker.
    const void* previewLayer() const { return layer_; }

private:
    const void* layer_ = nullptr;
};

} // namespace kestrin
