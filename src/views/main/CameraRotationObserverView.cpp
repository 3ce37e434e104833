#include "views/main/CameraRotationObserverView.h"

#include "models/capture/CaptureDeviceRotation.h"

namespace kestrin {

CameraRotationObserverView::CameraRotationObserverView(CaptureDeviceRotation* rotation, QWidget* parent)
    : QWidget(parent) {
    setObjectName("cameraRotationObserver");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    if (!rotation) return;
    // The tracker keeps the layer for as long as it lives, this view or not.
    auto* layer = new QObject(rotation);
    layer->setObjectName("previewLayer");
    layer_ = layer;
    rotation->updateLayer(layer_);
}

} // namespace kestrin
