#pragma once

#include "models/capture/CaptureControl.h"
#include "models/recording/RecordingModelState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

class DeviceSettings;
class Storage;

// The recording engine's model, one per process, owned by the coordinator.
// Only what the device settings, the capture configurations and the storage
// monitor call on it is here; the engine fills in the bodies. Each camera
// control reaches the capture framework of the current camera and does
// nothing when that framework lacks the control; with no framework running
// yet, none has it. Called on the main thread unless noted.
class RecordingModel : public QObject, public CaptureControl {
    Q_OBJECT
public:
    explicit RecordingModel(QObject* parent = nullptr);
    ~RecordingModel() override;

    // The per-computer settings the storage monitor reads; none in tests.
    DeviceSettings* deviceSettings() const;
    void setDeviceSettings(DeviceSettings* settings);

    // The storage monitor; created for the model by its owner.
    Storage* storage() const { return storage_.get(); }
    void setStorage(std::shared_ptr<Storage> storage) { storage_ = std::move(storage); }
    // Asks the storage monitor for a new recording-time estimate.
    void refreshRecordingTimeEstimate() override;
    void setUserAudioOffset(std::optional<double> offset) override;

    CaptureDeviceLiveValues& liveValues() override { return liveValues_; }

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
    void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) override;
    void changeVideoCaptureDevice(const QString& options) override;
    void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) override;
    void changeAudioCaptureDevice(const QString& connection) override;
    void changeAudioCaptureDeviceOptions(int channelsPerFrame) override;

    // Camera controls.
    void applyZoom() override;
    void updateCaptureOrientation(int orientation) override;
    void setExposureTargetBias(float bias) override;
    void setExposureMode(CaptureDeviceExposure::Mode mode) override;
    void setShutterDuration(float seconds) override;
    void setISO(float iso) override;
    void setShutterDurationAndISO(float seconds, float iso) override;
    void setFocusMode(CaptureDeviceFocus::Mode mode) override;
    void setLensPosition(float position) override;
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override;
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override;
    std::optional<CaptureDeviceFocus> focusCapabilities() const override;
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override;
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const override;

    // Stops a running recording because too little space is left (the free
    // space as text); does nothing when no recording runs.
    virtual void stopForLowStorage(const QString& freeSpace);

Q_SIGNALS:
    void stateChanged();

private:
    QPointer<DeviceSettings> deviceSettings_;
    std::shared_ptr<Storage> storage_;
    CaptureDeviceLiveValues liveValues_;
    mutable std::mutex stateLock_;
    RecordingModelState state_;
};

} // namespace kestrin
