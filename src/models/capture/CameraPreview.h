#pragma once

#include <QImage>
#include <QObject>

#include <optional>

namespace kestrin {

// The camera preview's picture and capture status. Main thread.
class CameraPreview : public QObject {
    Q_OBJECT
public:
    enum class Status { stopped, started, sourceLost };

    using QObject::QObject;

    const std::optional<QImage>& image() const { return image_; }
    Status status() const { return status_; }

    // Observers hear of a new picture; the same picture again (the same
    // image data) or none after none is silent.
    void updateImage(std::optional<QImage> image);
    void updateStatus(Status status);

Q_SIGNALS:
    void imageChanged();
    void statusChanged();

private:
    std::optional<QImage> image_;
    Status status_ = Status::stopped;
};

} // namespace kestrin
