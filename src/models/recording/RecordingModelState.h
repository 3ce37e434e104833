#pragma once

#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureFormat.h"
#include "models/layout/composition/Resolution.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

namespace kestrin {

// The two orientations of the capture: the mirroring and turn applied to every
// frame (combined) and the camera's turn alone. Written on videoCaptureQueue(),
// read there by the intake; any thread may read.
struct CaptureOrientations {
    std::atomic<ImageOrientation> combined{ImageOrientation::up};
    std::atomic<ImageOrientation> capture{ImageOrientation::up};
};

// The recording model's shared state, guarded by RecordingModel::stateLock().
struct RecordingModelState {
    bool videoSwitching = false;
    bool audioSwitching = false;
    // The operator's audio delay correction; none for no correction.
    std::optional<double> userAudioOffset;
    bool didAnalyzeAudio = false;
    bool recording = false;

    friend bool operator==(const RecordingModelState&, const RecordingModelState&) = default;
};

// The engine's own flags, guarded by RecordingModel::internalStateLock().
struct RecordingModelInternalState {
    bool needsResume = false;
    bool needsInterruptionStop = false;
    bool didAnalyzeVideo = false;

    friend bool operator==(const RecordingModelInternalState&, const RecordingModelInternalState&) = default;
};

// ---- Recording model start record ----

// What the recording model and its view model start from; the coordinator
// fills it from the device settings and the recording settings.
struct RecordingModelConfig {
    RecordingModelState state;
    RecordingModelInternalState internalState;
    VideoCaptureDevice videoCaptureDevice;
    Resolution videoSelectedResolution{1280, 720};
    AudioCaptureDevice audioCaptureDevice;

    // The device settings' audio offset as the state keeps it: 0 (or a value
    // that is not a number) means no extra shift.
    static std::optional<double> userAudioOffset(double deviceSettingsOffset);
};

// The elapsed-time text of the running recording. Main thread.
class RecordingTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // "HH:MM:SS"; none while no recording time has been measured.
    const std::optional<QString>& currentTime() const { return currentTime_; }
    // Observers hear only of a different text (two absent values are equal).
    void setCurrentTime(std::optional<QString> text);
    // The text to show: "00:00:00" while none is measured.
    QString displayText() const;

Q_SIGNALS:
    void currentTimeChanged();

private:
    std::optional<QString> currentTime_;
};

} // namespace kestrin
