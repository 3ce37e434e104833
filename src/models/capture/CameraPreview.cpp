#include "models/capture/CameraPreview.h"

namespace kestrin {

void CameraPreview::updateImage(std::optional<QImage> image) {
    // Compared by identity: comparing every pixel of each frame would cost
    // more than the repaint it saves.
    const bool same = (!image && !image_) || (image && image_ && image->cacheKey() == image_->cacheKey());
    image_ = std::move(image);
    if (!same) {
        Q_EMIT imageChanged();
    }
}

void CameraPreview::updateStatus(Status status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    Q_EMIT statusChanged();
}

} // namespace kestrin
