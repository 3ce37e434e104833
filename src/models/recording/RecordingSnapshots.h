#pragma once

#include "models/network/cuephoto/CuePhotoTags.h"
#include "models/recording/RecordingError.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrin {

class RecordingModel;

// Snapshots and cue photos: JPEG stills of the latest composited frame,
// widgets burnt in, into the snapshot or cue-photo folder of the device
// settings, else the Desktop. Main thread only (each still is encoded
// there); it holds no lock.
class RecordingSnapshots : public QObject {
    Q_OBJECT
public:
    explicit RecordingSnapshots(RecordingModel& model);

    // None when taken or scheduled; otherwise the refusal, after its event.
    // A snapshot asked for within the snapshot interval of the last one is
    // dropped (a console repeating its command, a flood of them), and the
    // drops are logged once as a count when the next one is taken.
    std::optional<RecordingError> takeSnapshot();
    std::optional<RecordingError> takeCuePhoto(const QString& fileName, const CuePhotoTags& tags,
                                               const QString& cueDescription);
    // Write one still now; fail only with snapshotNoURL, every other failure
    // is reported as an event.
    std::optional<RecordingError> saveSnapshot(const QImage& image);
    std::optional<RecordingError> saveCuePhoto(const QImage& image, const QString& fileName, const CuePhotoTags& tags,
                                               const QString& cueDescription);
    // Runs after every snapshot save that found a folder (the sACN snapshot slot).
    void setSnapshotFlash(std::function<void()> flash) { snapshotFlash_ = std::move(flash); }
    // How long a still waits for the camera's flash when no recording runs.
    void setStillFlashDelay(std::chrono::milliseconds delay) { stillFlashDelay_ = delay; }
    void setSnapshotInterval(std::chrono::milliseconds interval) { snapshotInterval_ = interval; }

Q_SIGNALS:
    // A saved still's status message key.
    void stillStatusMessage(const QString& key);

private:
    std::optional<QString> stillFolder(bool cuePhoto) const;
    bool torchInUse() const;
    // The guard both stills share: refused without a started preview and a
    // frame; saved at once, or after the flash delay when the flash is on,
    // no recording runs and (with flashNeedsTorch) the camera has a torch.
    using StillSave = std::function<std::optional<RecordingError>(const QImage&)>;
    std::optional<RecordingError> takeStill(bool flashNeedsTorch, const StillSave& save);

    RecordingModel& model_;
    std::function<void()> snapshotFlash_;
    std::chrono::milliseconds stillFlashDelay_{200};
    std::chrono::milliseconds snapshotInterval_{100};
    std::optional<std::chrono::steady_clock::time_point> lastSnapshot_;
    std::size_t droppedSnapshots_ = 0;
};

} // namespace kestrin
