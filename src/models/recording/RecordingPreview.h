#pragma once

#include "models/capture/PixelBuffer.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

class RecordingModel;
class RepeatingTimer;

// The camera preview's status and the rendered frame behind its picture.
// Main thread; its source watch runs on the recordingHeartbeat queue, reads
// only the intake's arrival time and the baseline (an atomic), and reports
// back through a post to the main thread that is dropped once the model is gone.
//
// The preview is started when capture starts and a video device is applied,
// and shows the source lost when the selected source disappears or, while
// capture runs, delivers no frame for the timeout; frames that arrive later
// bring it back.
class RecordingPreview {
public:
    explicit RecordingPreview(RecordingModel& model);

    // The selected video source has gone: source lost, no picture, no snapshot image.
    void markPreviewSourceLost();
    // A video source switch runs: no picture, no snapshot image; the status stays.
    void clearPreviewImages();
    // How long a source that delivered may stay silent before the preview
    // shows it lost; shorter in tests.
    void setPreviewSourceTimeout(std::chrono::milliseconds timeout) { previewSourceTimeout_ = timeout; }
    // The latest composited frame at the size it is recorded, widgets burnt
    // in; none until one was shown and while the preview shows none.
    std::optional<QImage> snapshotImage() const;

    // Capture start and stop, and each composited frame the intake hands over.
    void startPreview();
    void stopPreviewWatch();
    void showCompositedFrame(QImage image, PixelBufferRef frame);

private:
    void previewSourceStalled(std::int64_t arrival);

    RecordingModel& model_;
    // The rendered frame behind the preview picture, kept for stills.
    PixelBufferRef snapshotFrame_;
    std::chrono::milliseconds previewSourceTimeout_{2000};
    std::shared_ptr<RepeatingTimer> previewWatch_;
    // The intake's last frame arrival when the preview was started or lost:
    // only a frame that arrived later counts as the source delivering again.
    std::shared_ptr<std::atomic<std::int64_t>> previewBaseline_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

} // namespace kestrin
