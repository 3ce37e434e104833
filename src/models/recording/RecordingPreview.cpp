#include "models/recording/RecordingPreview.h"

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
#include <mutex>

namespace kestrin {

namespace {

std::int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wakes when its check says, again and again, until cancelled: the source
// watch sleeps until the last frame's deadline rather than polling while
// the frames come.
class DeadlineWatch : public RepeatingTimer, public std::enable_shared_from_this<DeadlineWatch> {
public:
    // The check runs on the queue and returns how long to sleep before the next.
    using Check = std::function<std::chrono::nanoseconds()>;

    DeadlineWatch(std::shared_ptr<SerialQueue> queue, Check check) : queue_(std::move(queue)), check_(std::move(check)) {}

    void arm(std::chrono::nanoseconds delay) {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        item_ = queue_->asyncAfter(std::max<std::chrono::nanoseconds>(delay, std::chrono::milliseconds(1)),
                                   [weak = weak_from_this()] {
                                       if (const auto self = weak.lock()) self->fire();
                                   });
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (item_) item_->cancel();
        item_.reset();
    }

private:
    void fire() {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
        }
        arm(check_());
    }

    const std::shared_ptr<SerialQueue> queue_;
    const Check check_;
    std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<WorkItem> item_;
};

} // namespace

RecordingPreview::RecordingPreview(RecordingModel& model) : model_(model) {}

void RecordingPreview::markPreviewSourceLost() {
    auto& preview = model_.view().cameraPreview();
    // Frames of the source that went, still on their way, do not bring the picture back.
    previewBaseline_->store(model_.intake().lastFrameArrival());
    preview.updateStatus(CameraPreview::Status::sourceLost);
    // The snapshot image is the preview's picture: both go.
    snapshotFrame_.reset();
    preview.updateImage(std::nullopt);
}

void RecordingPreview::clearPreviewImages() {
    snapshotFrame_.reset();
    model_.view().cameraPreview().updateImage(std::nullopt);
}

void RecordingPreview::startPreview() {
    previewBaseline_->store(model_.intake().lastFrameArrival());
    model_.view().cameraPreview().updateStatus(CameraPreview::Status::started);
    if (!model_.isRunning() || previewWatch_) return;
    // The watch runs beside the recording heartbeat on its queue, while
    // capture runs; it only reads the intake's arrival time.
    std::weak_ptr<RecordingIntake> intake = model_.intake_;
    std::weak_ptr<int> alive = model_.alive_;
    auto baseline = previewBaseline_;
    // Heartbeat queue only: the arrival already reported as the last one.
    auto reported = std::make_shared<std::int64_t>(0);
    const std::chrono::nanoseconds timeout = previewSourceTimeout_;
    // The watch wakes at the last frame's arrival plus the timeout; with no
    // frame to watch (none since the preview started, or the one already
    // reported) it looks again one timeout on, which still finds a frame
    // that came in the meantime before its own deadline.
    auto watch = std::make_shared<DeadlineWatch>(
        SerialQueue::named(QueueLabels::recordingHeartbeat),
        [this, intake, alive, baseline, reported, timeout]() -> std::chrono::nanoseconds {
            const auto locked = intake.lock();
            if (!locked) return timeout;
            const std::int64_t arrival = locked->lastFrameArrival();
            // Only a source that delivered since the preview started can stop delivering.
            if (arrival <= baseline->load() || arrival == *reported) return timeout;
            const std::chrono::nanoseconds age(steadyNow() - arrival);
            if (age < timeout) return timeout - age;
            *reported = arrival;
            postToMain(alive, [this, arrival] { previewSourceStalled(arrival); });
            return timeout;
        });
    watch->arm(timeout);
    previewWatch_ = std::move(watch);
}

void RecordingPreview::stopPreviewWatch() {
    if (previewWatch_) previewWatch_->cancel();
    previewWatch_.reset();
}

void RecordingPreview::previewSourceStalled(std::int64_t arrival) {
    if (model_.view().cameraPreview().status() != CameraPreview::Status::started) return;
    // A frame came while the report was on its way.
    if (model_.intake().lastFrameArrival() != arrival) return;
    Log::recordingInfo(fmt::format("The video source delivered no frame for {} ms", previewSourceTimeout_.count()));
    markPreviewSourceLost();
}

void RecordingPreview::showCompositedFrame(QImage image, PixelBufferRef frame) {
    model_.deviceApplication().refreshDueCameraValues();
    auto& preview = model_.view().cameraPreview();
    if (preview.status() == CameraPreview::Status::sourceLost) {
        // Only a source delivering again brings the picture back, not a frame from before the loss.
        if (model_.intake().lastFrameArrival() <= previewBaseline_->load()) return;
        preview.updateStatus(CameraPreview::Status::started);
    }
    snapshotFrame_ = std::move(frame);
    preview.updateImage(std::move(image));
}

std::optional<QImage> RecordingPreview::snapshotImage() const {
    if (!model_.previewImage() || !snapshotFrame_) return std::nullopt;
    // The rendered frame itself, not the preview's smaller copy.
    QImage image = kestrin::previewImage(snapshotFrame_, std::nullopt);
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace kestrin
