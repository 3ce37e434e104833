#include "foundation/QueueLabels.h"
#include "models/recording/RecordingModel.h"

#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "models/capture/CameraPreview.h"
#include "models/capture/PixelBufferPoolBackedImageRenderer.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingViewModel.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrin {

namespace {

constexpr std::chrono::milliseconds kPreviewWatchInterval{100};

std::int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RecordingModel::markPreviewSourceLost() {
    auto& preview = view_->cameraPreview();
    // Frames of the source that went, still on their way, do not bring the picture back.
    previewBaseline_->store(intake_->lastFrameArrival());
    preview.updateStatus(CameraPreview::Status::sourceLost);
    // The snapshot image is the preview's picture: both go.
    snapshotFrame_.reset();
    preview.updateImage(std::nullopt);
}

void RecordingModel::clearPreviewImages() {
    snapshotFrame_.reset();
    view_->cameraPreview().updateImage(std::nullopt);
}

void RecordingModel::startPreview() {
    previewBaseline_->store(intake_->lastFrameArrival());
    view_->cameraPreview().updateStatus(CameraPreview::Status::started);
    if (!running_ || previewWatch_) return;
    // The watch runs beside the recording heartbeat on its queue, while
    // capture runs; it only reads the intake's arrival time.
    std::weak_ptr<RecordingIntake> intake = intake_;
    std::weak_ptr<int> alive = alive_;
    auto baseline = previewBaseline_;
    // Heartbeat queue only: the arrival already reported as the last one.
    auto reported = std::make_shared<std::int64_t>(0);
    const std::int64_t timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(previewSourceTimeout_).count();
    const auto interval = std::clamp(previewSourceTimeout_ / 2, std::chrono::milliseconds(1), kPreviewWatchInterval);
    previewWatch_ = SerialQueue::named(QueueLabels::recordingHeartbeat)
                        ->scheduleRepeating(interval, [this, intake, alive, baseline, reported, timeout] {
                            const auto locked = intake.lock();
                            if (!locked) return;
                            const std::int64_t arrival = locked->lastFrameArrival();
                            // Only a source that delivered since the preview started can stop delivering.
                            if (arrival <= baseline->load() || arrival == *reported) return;
                            if (steadyNow() - arrival < timeout) return;
                            *reported = arrival;
                            postToMain(alive, [this, arrival] { previewSourceStalled(arrival); });
                        });
}

void RecordingModel::stopPreviewWatch() {
    if (previewWatch_) previewWatch_->cancel();
    previewWatch_.reset();
}

void RecordingModel::previewSourceStalled(std::int64_t arrival) {
    if (view_->cameraPreview().status() != CameraPreview::Status::started) return;
    // A frame came while the report was on its way.
    if (intake_->lastFrameArrival() != arrival) return;
    Log::recordingInfo(fmt::format("The video source delivered no frame for {} ms", previewSourceTimeout_.count()));
    markPreviewSourceLost();
}

void RecordingModel::showCompositedFrame(QImage image, PixelBufferRef frame) {
    auto& preview = view_->cameraPreview();
    if (preview.status() == CameraPreview::Status::sourceLost) {
        // Only a source delivering again brings the picture back, not a frame from before the loss.
        if (intake_->lastFrameArrival() <= previewBaseline_->load()) return;
        preview.updateStatus(CameraPreview::Status::started);
    }
    snapshotFrame_ = std::move(frame);
    preview.updateImage(std::move(image));
}

std::optional<QImage> RecordingModel::snapshotImage() const {
    if (!previewImage() || !snapshotFrame_) return std::nullopt;
    // The rendered frame itself, not the preview's smaller copy.
    QImage image = kestrin::previewImage(snapshotFrame_, std::nullopt);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace kestrin
