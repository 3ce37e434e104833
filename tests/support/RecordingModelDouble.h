#pragma once

#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModel.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace kestrin::test {

// A recording model whose capture control records each call as one line of
// text, e.g. "setShutterDuration(0.02)", and reports the capabilities it is
// given. The settings reach it once attached in place of the model's own
// device application.
class RecordingModelDouble : public RecordingModel {
public:
    std::vector<std::string> calls;
    std::optional<CaptureDeviceFocus> focus;
    std::optional<CaptureDeviceExposure> exposure;
    std::optional<CaptureDeviceWhiteBalance> whiteBalance;

    class Control : public CaptureControl {
    public:
        explicit Control(RecordingModelDouble& owner) : owner_(owner) {}
        // The offset still reaches the model's state, as from the real control.
        void setUserAudioOffset(std::optional<double> offset) override {
            owner_.deviceApplication().setUserAudioOffset(offset);
        }
        CaptureDeviceLiveValues& liveValues() override { return liveValues_; }
        void refreshRecordingTimeEstimate() override { owner_.calls.push_back("refreshRecordingTimeEstimate()"); }
        void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) override {
            owner_.calls.push_back(fmt::format("scheduleVideoCaptureDeviceChange({})", device.uniqueId.toStdString()));
        }
        void changeVideoCaptureDevice(const QString& options) override {
            owner_.calls.push_back(fmt::format("changeVideoCaptureDevice({})", options.toStdString()));
        }
        void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) override {
            owner_.calls.push_back(fmt::format("scheduleAudioCaptureDeviceChange({})", device.uniqueId.toStdString()));
        }
        void changeAudioCaptureDevice(const QString& connection) override {
            owner_.calls.push_back(fmt::format("changeAudioCaptureDevice({})", connection.toStdString()));
        }
        void changeAudioCaptureDeviceOptions(int channels) override {
            owner_.calls.push_back(fmt::format("changeAudioCaptureDeviceOptions({})", channels));
        }
        void applyZoom() override { owner_.calls.push_back("applyZoom()"); }
        void updateCaptureOrientation(int orientation) override {
            owner_.calls.push_back(fmt::format("updateCaptureOrientation({})", orientation));
        }
        void setExposureTargetBias(float bias) override {
            owner_.calls.push_back(fmt::format("setExposureTargetBias({})", bias));
        }
        void setExposureMode(CaptureDeviceExposure::Mode mode) override {
            owner_.calls.push_back(fmt::format("setExposureMode({})", rawValue(mode)));
        }
        void setShutterDuration(float seconds) override {
            owner_.calls.push_back(fmt::format("setShutterDuration({})", seconds));
        }
        void setISO(float iso) override { owner_.calls.push_back(fmt::format("setISO({})", iso)); }
        void setShutterDurationAndISO(float seconds, float iso) override {
            owner_.calls.push_back(fmt::format("setShutterDurationAndISO({}, {})", seconds, iso));
        }
        void setFocusMode(CaptureDeviceFocus::Mode mode) override {
            owner_.calls.push_back(fmt::format("setFocusMode({})", rawValue(mode)));
        }
        void setLensPosition(float position) override {
            owner_.calls.push_back(fmt::format("setLensPosition({})", position));
        }
        void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override {
            owner_.calls.push_back(fmt::format("setWhiteBalanceMode({})", rawValue(mode)));
        }
        void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override {
            owner_.calls.push_back(fmt::format("setWhiteBalanceTemperatureAndTint({}, {})", temperature, tint));
        }
        std::optional<CaptureDeviceFocus> focusCapabilities() const override { return owner_.focus; }
        std::optional<CaptureDeviceExposure> exposureCapabilities() const override { return owner_.exposure; }
        std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const override {
            return owner_.whiteBalance;
        }

    private:
        RecordingModelDouble& owner_;
        CaptureDeviceLiveValues liveValues_;
    };
    Control control{*this};
    // The settings' capture control becomes this double's.
    void attach(DeviceSettings& settings) { settings.setCaptureControl(&control); }

    void stopForLowStorage(const QString& freeSpace) override {
        calls.push_back(fmt::format("stopForLowStorage({})", freeSpace.toStdString()));
    }
};

} // namespace kestrin::test
