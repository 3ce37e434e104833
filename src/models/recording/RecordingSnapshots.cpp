#include "models/recording/RecordingSnapshots.h"

#include "models/recording/RecordingModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingViewModel.h"

#include "foundation/Log.h"
#include "foundation/StoredFile.h"
#include "models/capture/CameraPreview.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingLog.h"
#include "models/recording/StillImage.h"

#include <fmt/format.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace kestrin {

QString description(RecordingError error) {
    switch (error) {
    case RecordingError::sessionInterrupted: return QStringLiteral("The capture session was interrupted.");
    case RecordingError::noFrames: return QStringLiteral("No frames have been captured yet.");
    case RecordingError::startNoURL: return QStringLiteral("There is no folder to record into.");
    case RecordingError::snapshotNoURL: return QStringLiteral("There is no folder to save the snapshot into.");
    }
    return {};
}

namespace {

constexpr int kMaxStillNameBytes = 200;

// A name from the console stays one file inside the folder: no separators,
// NUL or control characters, no "." or "..", and a bounded length.
QString safeStillName(const QString& name) {
    QString kept;
    int bytes = 0;
    for (const char32_t c : name.toUcs4()) {
        if (c == U'/' || c == U':' || c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) continue;
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + size > kMaxStillNameBytes) break;
        bytes += size;
        kept += QString::fromUcs4(&c, 1);
    }
    while (kept.startsWith(QLatin1Char('.'))) kept.remove(0, 1);
    while (kept.endsWith(QLatin1Char('.'))) kept.chop(1);
    return kept;
}

RecordingEvent stillEvent(RecordingEvent::Kind kind) {
    RecordingEvent event;
    event.kind = kind;
    return event;
}

struct WrittenStill {
    std::optional<QString> path;
    QString error;
};

// Never replaces a file: a taken name gets " 2", " 3" … before the extension.
// The still is written once; each taken name costs one exclusive link.
WrittenStill writeStill(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QDir dir(folder);
    const std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const auto candidate = [&](int attempt) {
        const QString base = attempt == 1 ? name : name + QLatin1Char(' ') + QString::number(attempt);
        return std::filesystem::path(QFile::encodeName(dir.filePath(base + QStringLiteral(".jpg"))).toStdString());
    };
    std::filesystem::path written;
    if (const auto failure = storedfile::writeNewFile(candidate, 9999, data, written)) {
        return {std::nullopt, QString::fromStdString(*failure)};
    }
    return {QFile::decodeName(written.c_str()), {}};
}

// Encodes and writes one still; the reason when either failed.
std::optional<QString> saveStill(const QImage& image, const QString& folder, const QString& name,
                                 const StillDescription& description) {
    QString error;
    const auto still = encodeStill(image, description, error);
    if (!still) return error;
    const auto written = writeStill(folder, name, still->bytes);
    if (!written.path) return written.error;
    return std::nullopt;
}

} // namespace

RecordingSnapshots::RecordingSnapshots(RecordingModel& model) : model_(model) {}

std::optional<QString> RecordingSnapshots::stillFolder(bool cuePhoto) const {
    if (const DeviceSettings* settings = model_.deviceSettings()) {
        const auto archive = cuePhoto ? settings->cueSnapshotArchive() : settings->snapshotArchive();
        std::optional<std::string> missing;
        if (archive.directory && archive.directory->isLocalFile()) {
            const QString path = archive.directory->toLocalFile();
            if (QFileInfo(path).isDir()) return path;
            missing = path.toStdString();
        }
        if (cuePhoto) {
            Log::cueSnapshotPathUnavailable(missing);
        } else {
            Log::snapshotPathUnavailable(missing);
        }
    }
    return desktopFolder();
}

bool RecordingSnapshots::torchInUse() const {
    // Only the camera framework has a torch; network and card sources do not.
    // The source in use counts, not a stored choice that was not found.
    return model_.screenMirror().videoCaptureDevice().framework == CaptureFramework::avFoundation;
}

std::optional<RecordingError> RecordingSnapshots::takeSnapshot() {
    // Each still is encoded on the main thread, so a burst of commands must
    // not become a burst of encodes.
    const auto now = std::chrono::steady_clock::now();
    if (lastSnapshot_ && now - *lastSnapshot_ < snapshotInterval_) {
        if (droppedSnapshots_++ == 0) Log::recordingInfo("Dropped a snapshot that came too soon after the last one");
        return std::nullopt;
    }
    if (droppedSnapshots_ > 1)
        Log::recordingInfo(fmt::format("Dropped {} snapshots that came too soon after the one before", droppedSnapshots_));
    droppedSnapshots_ = 0;
    const auto refused = takeStill(false, [this](const QImage& image) { return saveSnapshot(image); });
    // A refusal encodes nothing, so the next one may come at once.
    if (!refused) lastSnapshot_ = now;
    return refused;
}

std::optional<RecordingError> RecordingSnapshots::takeCuePhoto(const QString& fileName, const CuePhotoTags& tags,
                                                           const QString& cueDescription) {
    // Only a camera with a torch makes a cue photo wait for the flash.
    return takeStill(true, [this, fileName, tags, cueDescription](const QImage& image) {
        return saveCuePhoto(image, fileName, tags, cueDescription);
    });
}

std::optional<RecordingError> RecordingSnapshots::takeStill(bool flashNeedsTorch, const StillSave& save) {
    // The screen's own preview: a picture kept from before capture stopped is no frame.
    const bool previewStarted = model_.view().cameraPreview().status() == CameraPreview::Status::started;
    const auto image = previewStarted ? model_.preview().snapshotImage() : std::nullopt;
    if (!image) {
        model_.reportRecordingEvent(stillEvent(RecordingEvent::Kind::noFrames));
        return RecordingError::noFrames;
    }
    const bool recording = model_.stateSnapshot().recording;
    const DeviceSettings* settings = model_.deviceSettings();
    const bool flash = settings && settings->enableFlash() && (!flashNeedsTorch || torchInUse());
    if (recording || !flash) return save(*image);
    // The flash fires first; the still shows the frame of that moment, and
    // a failure of that later save is only reported.
    QTimer::singleShot(stillFlashDelay_, this, [this, save] {
        if (const auto later = model_.preview().snapshotImage()) save(*later);
    });
    return std::nullopt;
}

std::optional<RecordingError> RecordingSnapshots::saveSnapshot(const QImage& image) {
    const auto folder = stillFolder(false);
    const QDateTime date = QDateTime::currentDateTime();
    if (!folder) {
        model_.reportRecordingEvent(stillEvent(RecordingEvent::Kind::snapshotNoLocation));
        return RecordingError::snapshotNoURL;
    }
    const QString name = model_.recordingSettings().fileName(date, true);
    if (const auto error = saveStill(image, *folder, name, StillDescription{name, date, std::nullopt})) {
        RecordingEvent failed = stillEvent(RecordingEvent::Kind::snapshotSaveFailed);
        failed.error = *error;
        model_.reportRecordingEvent(failed);
    } else {
        Log::recordingInfo("Successfully saved the snapshot");
        model_.view().showStatusMessage(LocalizedStringResource::plain("RECORDING_STATUS_SNAPSHOT_SAVED"));
        Q_EMIT stillStatusMessage(QStringLiteral("RECORDING_STATUS_SNAPSHOT_SAVED"));
    }
    if (snapshotFlash_) snapshotFlash_();
    return std::nullopt;
}

std::optional<RecordingError> RecordingSnapshots::saveCuePhoto(const QImage& image, const QString& fileName,
                                                           const CuePhotoTags& tags, const QString& cueDescription) {
    const auto folder = stillFolder(true);
    if (!folder) {
        model_.reportRecordingEvent(stillEvent(RecordingEvent::Kind::cuePhotoNoLocation));
        return RecordingError::snapshotNoURL;
    }
    QString name = safeStillName(fileName);
    // A name that is nothing once cleaned becomes the recording name of the cue's moment.
    if (name.isEmpty()) name = model_.recordingSettings().fileName(tags.captureTime, true);
    if (const auto error = saveStill(image, *folder, name, StillDescription{name, tags.captureTime, tags})) {
        RecordingEvent failed = stillEvent(RecordingEvent::Kind::cuePhotoSaveFailed);
        failed.detail = cueDescription;
        failed.error = *error;
        model_.reportRecordingEvent(failed);
    } else {
        Log::cueSnapshotSaved(cueDescription.toStdString());
        model_.view().showStatusMessage(LocalizedStringResource::plain("RECORDING_STATUS_CUE_PHOTO_SAVED"));
        Q_EMIT stillStatusMessage(QStringLiteral("RECORDING_STATUS_CUE_PHOTO_SAVED"));
    }
    return std::nullopt;
}

} // namespace kestrin
