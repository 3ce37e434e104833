#pragma once

#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceControls.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/recording/RecordingModelState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class AppCoordinator;
class Storage;

// The recording engine's model, one per process, owned by the coordinator.
// Only what the device settings, the capture configurations and the storage
// monitor call on it is here; the engine fills in the bodies. Each camera
// control reaches the capture framework of the current camera and does
// nothing when that framework lacks the control; with no framework running
// yet, none has it. Called on the main thread unless noted.
class RecordingModel : public QObject {
    Q_OBJECT
public:
    explicit RecordingModel(QObject* parent = nullptr);
    ~RecordingModel() override;

    AppCoordinator* app() const;
    void setApp(AppCoordinator* app);

    // The storage monitor; created for the model by its owner.
    Storage* storage() const { return storage_.get(); }
    void setStorage(std::shared_ptr<Storage> storage) { storage_ = std::move(storage); }
    // Asks the storage monitor for a new recording-time estimate.
    virtual void refreshRecordingTimeEstimate();

    CaptureDeviceLiveValues& liveValues() { return liveValues_; }

    // Whoever reads or changes the state holds stateLock() for that read or
    // read-modify-write only; state() is valid only while it is held.
    std::mutex& stateLock() const { return stateLock_; }
    RecordingModelState& state() { return state_; }
    const RecordingModelState& state() const { return state_; }
    // Locks, changes, unlocks, then tells observers (stateChanged).
    void modifyState(const std::function<void(RecordingModelState&)>& change);
    // A copy taken under the lock.
    RecordingModelState stateSnapshot() const;

    // Capture switches; the change* calls apply at once and write the device
    // with the applied options back into the device settings.
    virtual void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device);
    virtual void changeVideoCaptureDevice(const QString& options);
    virtual void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device);
    virtual void changeAudioCaptureDevice(const QString& connection);
    virtual void changeAudioCaptureDeviceOptions(int channelsPerFrame);

    // Camera controls.
    virtual void applyZoom();
    virtual void updateCaptureOrientation(int orientation);
    virtual void setExposureTargetBias(float bias);
    virtual void setExposureMode(CaptureDeviceExposure::Mode mode);
    virtual void setShutterDuration(float seconds);
    virtual void setISO(float iso);
    virtual void setShutterDurationAndISO(float seconds, float iso);
    virtual void setFocusMode(CaptureDeviceFocus::Mode mode);
    virtual void setLensPosition(float position);
    virtual void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode);
    virtual void setWhiteBalanceTemperatureAndTint(float temperature, float tint);
    virtual std::optional<CaptureDeviceFocus> focusCapabilities() const;
    virtual std::optional<CaptureDeviceExposure> exposureCapabilities() const;
    virtual std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const;

    // Stops a running recording because too little space is left (the free
    // space as text); does nothing when no recording runs.
    virtual void stopForLowStorage(const QString& freeSpace);

Q_SIGNALS:
    void stateChanged();

private:
    QPointer<AppCoordinator> app_;
    std::shared_ptr<Storage> storage_;
    CaptureDeviceLiveValues liveValues_;
    mutable std::mutex stateLock_;
    RecordingModelState state_;
};

} // namespace kestrin
