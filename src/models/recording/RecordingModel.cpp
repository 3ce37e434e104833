#include "models/recording/RecordingModel.h"

#include "models/device/DeviceSettings.h"
#include "models/recording/Storage.h"

namespace kestrin {

RecordingModel::RecordingModel(QObject* parent) : QObject(parent), storage_(Storage::make()) {
    storage_->setRecordingModel(this);
}

RecordingModel::~RecordingModel() = default;

DeviceSettings* RecordingModel::deviceSettings() const { return deviceSettings_.data(); }
void RecordingModel::setDeviceSettings(DeviceSettings* settings) { deviceSettings_ = settings; }

void RecordingModel::setUserAudioOffset(std::optional<double> offset) {
    modifyState([offset](RecordingModelState& state) { state.userAudioOffset = offset; });
}

void RecordingModel::refreshRecordingTimeEstimate() {
    if (storage_) {
        storage_->refreshRecordingTimeEstimate();
    }
}

void RecordingModel::modifyState(const std::function<void(RecordingModelState&)>& change) {
    {
        std::lock_guard lock(stateLock_);
        change(state_);
    }
    Q_EMIT stateChanged();
}

RecordingModelState RecordingModel::stateSnapshot() const {
    std::lock_guard lock(stateLock_);
    return state_;
}

// No capture framework runs yet, so there is nothing to switch or control.
void RecordingModel::scheduleVideoCaptureDeviceChange(const VideoCaptureDevice&) {}
void RecordingModel::changeVideoCaptureDevice(const QString&) {}
void RecordingModel::scheduleAudioCaptureDeviceChange(const AudioCaptureDevice&) {}
void RecordingModel::changeAudioCaptureDevice(const QString&) {}
void RecordingModel::changeAudioCaptureDeviceOptions(int) {}
void RecordingModel::applyZoom() {}
void RecordingModel::updateCaptureOrientation(int) {}
void RecordingModel::setExposureTargetBias(float) {}
void RecordingModel::setExposureMode(CaptureDeviceExposure::Mode) {}
void RecordingModel::setShutterDuration(float) {}
void RecordingModel::setISO(float) {}
void RecordingModel::setShutterDurationAndISO(float, float) {}
void RecordingModel::setFocusMode(CaptureDeviceFocus::Mode) {}
void RecordingModel::setLensPosition(float) {}
void RecordingModel::setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode) {}
void RecordingModel::setWhiteBalanceTemperatureAndTint(float, float) {}
std::optional<CaptureDeviceFocus> RecordingModel::focusCapabilities() const { return std::nullopt; }
std::optional<CaptureDeviceExposure> RecordingModel::exposureCapabilities() const { return std::nullopt; }
std::optional<CaptureDeviceWhiteBalance> RecordingModel::whiteBalanceCapabilities() const { return std::nullopt; }
void RecordingModel::stopForLowStorage(const QString&) {}

} // namespace kestrin
