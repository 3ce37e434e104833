#pragma once

#include "models/recording/RecordingModel.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace kestrin::test {

// A recording model that records each call as one line of text, e.g.
// "setShutterDuration(0.02)", and reports the capabilities it is given.
class RecordingModelDouble : public RecordingModel {
public:
    std::vector<std::string> calls;
    std::optional<CaptureDeviceFocus> focus;
    std::optional<CaptureDeviceExposure> exposure;
    std::optional<CaptureDeviceWhiteBalance> whiteBalance;

    void refreshRecordingTimeEstimate() override { calls.push_back("refreshRecordingTimeEstimate()"); }
    void scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) override {
        calls.push_back(fmt::format("scheduleVideoCaptureDeviceChange({})", device.uniqueId.toStdString()));
    }
    void changeVideoCaptureDevice(const QString& options) override {
        calls.push_back(fmt::format("changeVideoCaptureDevice({})", options.toStdString()));
    }
    void scheduleAudioCaptureDeviceChange(const AudioCaptureDevice& device) override {
        calls.push_back(fmt::format("scheduleAudioCaptureDeviceChange({})", device.uniqueId.toStdString()));
    }
    void changeAudioCaptureDevice(const QString& connection) override {
        calls.push_back(fmt::format("changeAudioCaptureDevice({})", connection.toStdString()));
    }
    void changeAudioCaptureDeviceOptions(int channels) override {
        calls.push_back(fmt::format("changeAudioCaptureDeviceOptions({})", channels));
    }
    void applyZoom() override { calls.push_back("applyZoom()"); }
    void updateCaptureOrientation(int orientation) override {
        calls.push_back(fmt::format("updateCaptureOrientation({})", orientation));
    }
    void setExposureTargetBias(float bias) override { calls.push_back(fmt::format("setExposureTargetBias({})", bias)); }
    void setExposureMode(CaptureDeviceExposure::Mode mode) override {
        calls.push_back(fmt::format("setExposureMode({})", rawValue(mode)));
    }
    void setShutterDuration(float seconds) override { calls.push_back(fmt::format("setShutterDuration({})", seconds)); }
    void setISO(float iso) override { calls.push_back(fmt::format("setISO({})", iso)); }
    void setShutterDurationAndISO(float seconds, float iso) override {
        calls.push_back(fmt::format("setShutterDurationAndISO({}, {})", seconds, iso));
    }
    void setFocusMode(CaptureDeviceFocus::Mode mode) override {
        calls.push_back(fmt::format("setFocusMode({})", rawValue(mode)));
    }
    void setLensPosition(float position) override { calls.push_back(fmt::format("setLensPosition({})", position)); }
    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override {
        calls.push_back(fmt::format("setWhiteBalanceMode({})", rawValue(mode)));
    }
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint) override {
        calls.push_back(fmt::format("setWhiteBalanceTemperatureAndTint({}, {})", temperature, tint));
    }
    std::optional<CaptureDeviceFocus> focusCapabilities() const override { return focus; }
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override { return exposure; }
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities() const override { return whiteBalance; }
    void stopForLowStorage(const QString& freeSpace) override {
        calls.push_back(fmt::format("stopForLowStorage({})", freeSpace.toStdString()));
    }
};

} // namespace kestrin::test
