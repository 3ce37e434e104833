#pragma once

#include "models/capture/RecordingFrameworkModel.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kestrin::test {

// A rate without room to vary: the same duration is used for both ends of the range and for both
// durations after it. fixedRate(1, 25) puts 1/25 in all four places.
inline FrameRate fixedRate(std::int64_t value, std::int32_t timescale) {
    const MediaTime duration{value, timescale};
    return FrameRate{FrameRateRange{duration, duration, std::nullopt}, duration, duration};
}

// A framework whose answers the test scripts; it writes every call into a shared log.
class FakeFramework : public RecordingFrameworkModel {
public:
    // The camera flag decides three things: whether a switch enables or replaces, which kind of
    // device lookUp() builds, and whether an audio update reports options. The log is kept by
    // reference, which also lets const methods write to it.
    FakeFramework(std::string name, std::vector<std::string>& log, bool camera) : name_(std::move(name)), log_(log), camera_(camera) {}

    // The ids that can be discovered; while it is empty, every lookup finds nothing.
    std::set<QString> present;
    std::optional<CaptureDeviceError> videoError;
    // Passed back unchanged in a successful video update; left empty, the update reports no format
    // of its own, whatever format was asked for.
    std::optional<VideoFormat> appliedVideo;
    std::optional<QString> appliedConnection;
    std::optional<CaptureDeviceError> audioError;
    std::optional<AudioFormat> appliedAudio;
    // What the latest audio update asked for, kept even when that update was scripted to fail.
    std::optional<AudioDeviceRequest> lastAudioRequest;

    // Exactly one of these two is true for a given fake, as both come from the same flag.
    bool enableOnSwitch() const override { return camera_; }
    bool replaceOnSwitch() const override { return !camera_; }
    bool hasActiveAudioDevice() const override { return false; }
    std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& selection) const override {
        // Logged before the lookup, so a search that finds nothing leaves a trace as well.
        log_.push_back(name_ + ".discoveredVideo(" + selection.uniqueId.toStdString() + ")");
        return lookUp(selection.uniqueId);
    }
    std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& selection) const override {
        log_.push_back(name_ + ".discoveredAudio(" + selection.uniqueId.toStdString() + ")");
        return lookUp(selection.uniqueId);
    }
    CaptureClock videoCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureClock audioCaptureClock() const override { return CaptureClock::hostTime; }
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override {
        // A forced update to 1920 by 1080 on the cameras reads
        // "camera.updateVideo(1920x1080,force)". It is written before the error check, so failed
        // attempts are in the log too.
        log_.push_back(name_ + ".updateVideo(" + std::to_string(format.resolution.width) + "x" +
                       std::to_string(format.resolution.height) + (force ? ",force)" : ")"));
        if (videoError) return *videoError;
        return CaptureVideoDeviceUpdate{device, appliedVideo, appliedConnection};
    }
    CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool) override {
        log_.push_back(name_ + ".updateAudio");
        lastAudioRequest = request;
        if (audioError) return *audioError;
        // A camera-like fake reports no audio options; the others report two channels and an empty
        // connection.
        return CaptureAudioDeviceUpdate{device, appliedAudio, camera_ ? std::nullopt : std::optional(AudioCaptureDeviceOptions{{}, 2})};
    }
    void configureVideoCapture() override { log_.push_back(name_ + ".configureVideo"); }
    void configureAudioCapture() override { log_.push_back(name_ + ".configureAudio"); }
    // Deselecting appears in the log as "releaseVideo" or "releaseAudio", so tests must look for
    // those words and not for the method names.
    void deselectVideoDevice() override { log_.push_back(name_ + ".releaseVideo"); }
    void deselectAudioDevice() override { log_.push_back(name_ + ".releaseAudio"); }

protected:
    // Builds the device for an id listed in present, and returns nothing for any other id.
    std::optional<RecordingFrameworkDevice> lookUp(const QString& id) const {
        if (!present.count(id)) return std::nullopt;
        if (camera_) {
            // A new object on every call, with nothing but its id set here. Two lookups of one id
            // give different pointers, so compare ids and not addresses.
            auto device = std::make_shared<CaptureDevice>();
            device->uniqueID = id;
            return RecordingFrameworkDevice{std::shared_ptr<const CaptureDevice>(device)};
        }
        // The id is used for both text fields of the source, so a test that knows one knows the
        // other.
        return RecordingFrameworkDevice{NDISource{id, id, std::nullopt}};
    }
    std::string name_;
    std::vector<std::string>& log_;
    bool camera_;
};

// Like the computer's cameras and microphones: formats and zoom.
class FakeCameras : public FakeFramework, public RecordingFrameworkFormat, public RecordingFrameworkZoom {
public:
    explicit FakeCameras(std::vector<std::string>& log) : FakeFramework("camera", log, true) {}
    // The complete answer to a format request, either a success or an error. While it is empty,
    // the request succeeds and reports back what was asked for.
    std::optional<CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>> videoFormatAnswer;
    std::optional<CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>> audioFormatAnswer;
    // Two levels: the outer one is empty until applyAudioFormat() is called, the inner one is
    // empty when that call named no format.
    std::optional<std::optional<AudioFormat>> askedAudioFormat;
    std::optional<double> askedObservedRate;
    // Upper end of the zoom range. It must not be below 1, as std::clamp needs its bounds in
    // order.
    double zoomLimit = 8;

    CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError> applyVideoFormat(const VideoFormat& format) override {
        log_.push_back("camera.applyVideoFormat(" + std::to_string(format.resolution.width) + ")");
        // Without a scripted answer, the requested resolution and frame rate come back as the
        // applied ones.
        return videoFormatAnswer.value_or(CaptureVideoFormatUpdate{{}, format.resolution, format.frameRate});
    }
    CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
    applyAudioFormat(const std::optional<AudioFormat>& format, const QString&, int, std::optional<double> observed,
                     RecordingAudioCodec) override {
        log_.push_back("camera.applyAudioFormat");
        // Stored before the answer is chosen, so a test can check the request even when it scripts
        // an error.
        askedAudioFormat = format;
        askedObservedRate = observed;
        // A request without a format is answered with 48000 and 16 bits unless the test scripts
        // something else.
        return audioFormatAnswer.value_or(
            CaptureAudioFormatUpdate{{}, format.value_or(AudioFormat{SampleRate{48000}, BitDepth{16, false}})});
    }
    // With the default limit, 12 becomes 8 and 0.5 becomes 1. A device that isn't present has no
    // range, so the result is empty. The call isn't logged.
    std::optional<double> clampToDeviceRange(double zoomFactor, const QString& deviceId) const override {
        if (!present.count(deviceId)) return std::nullopt;
        return std::clamp(zoomFactor, 1.0, zoomLimit);
    }
    void applyZoom(const QString& deviceId) override { log_.push_back("camera.applyZoom(" + deviceId.toStdString() + ")"); }
};

// A camera source that offers exposure, focus and white-balance control,
// as a source may one day: scripted capabilities and live values; every
// command is logged as "camera.<operation>", a mode as "camera.<operation>(<mode>)".
class FakeControlledCameras : public FakeCameras,
                              public RecordingFrameworkExposure,
                              public RecordingFrameworkFocus,
                              public RecordingFrameworkWhiteBalance {
public:
    explicit FakeControlledCameras(std::vector<std::string>& log) : FakeCameras(log) {}
    // The capabilities are returned for whichever device is asked about; leaving one empty means
    // that the control isn't offered.
    std::optional<CaptureDeviceExposure> exposure;
    std::optional<CaptureDeviceFocus> focus;
    std::optional<CaptureDeviceWhiteBalance> whiteBalance;
    // Live readings that only the test changes. A command such as setISO() is recorded but doesn't
    // alter iso, so a test that expects the new value to be read back must set it itself.
    std::optional<float> shutterDuration, iso, targetOffset, lensPosition, temperature, tint;

    // Mode commands carry no numbers: the mode is found in the log, and commands() returns an
    // empty list for each call.
    void setExposureMode(CaptureDeviceExposure::Mode mode) override { command("setExposureMode", {}, mode); }
    void setExposureTargetBias(float bias) override { command("setExposureTargetBias", {bias}); }
    void setShutterDuration(float seconds) override { command("setShutterDuration", {seconds}); }
    void setISO(float value) override { command("setISO", {value}); }
    // Recorded as one command with two values, the duration first. It doesn't count as a call of
    // setShutterDuration or setISO.
    void setShutterDurationAndISO(float seconds, float value) override {
        command("setShutterDurationAndISO", {seconds, value});
    }
    std::optional<CaptureDeviceExposure> exposureCapabilities(const VideoCaptureDevice&) const override { return exposure; }
    std::optional<float> currentShutterDuration() const override { return shutterDuration; }
    std::optional<float> currentISO() const override { return iso; }
    std::optional<float> exposureTargetOffset() const override { return targetOffset; }

    void setFocusMode(CaptureDeviceFocus::Mode mode) override { command("setFocusMode", {}, mode); }
    void setLensPosition(float position) override { command("setLensPosition", {position}); }
    std::optional<float> currentLensPosition() const override { return lensPosition; }
    std::optional<CaptureDeviceFocus> focusCapabilities(const VideoCaptureDevice&) const override { return focus; }

    void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) override { command("setWhiteBalanceMode", {}, mode); }
    // The temperature comes first in the recorded values, then the tint.
    void setWhiteBalanceTemperatureAndTint(float t, float n) override { command("setWhiteBalanceTemperatureAndTint", {t, n}); }
    std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities(const VideoCaptureDevice&) const override {
        return whiteBalance;
    }
    std::optional<float> currentWhiteBalanceTemperature() const override { return temperature; }
    std::optional<float> currentWhiteBalanceTint() const override { return tint; }

    // The commands of one operation, in order, each with its values.
    std::vector<std::vector<float>> commands(const std::string& operation) const {
        // The name has to match in full, so asking for "setShutterDuration" doesn't return the
        // calls that also set the ISO. An operation that was never used gives an empty result.
        std::vector<std::vector<float>> found;
        for (const auto& [name, values] : commands_)
            if (name == operation) found.push_back(values);
        return found;
    }

private:
    // Every control command passes through here and is recorded twice: its name, with the mode if
    // there is one, goes to the shared log, and its numbers go to commands_. The numbers never
    // reach the log.
    void command(const std::string& operation, std::vector<float> values,
                 std::optional<CaptureDeviceControlMode> mode = std::nullopt) {
        log_.push_back("camera." + operation + (mode ? "(" + std::string(rawValue(*mode)) + ")" : std::string()));
        commands_.emplace_back(operation, std::move(values));
    }
    std::vector<std::pair<std::string, std::vector<float>>> commands_;
};

// Like network senders: no formats, channel counts (always taken as asked).
class FakeSenders : public FakeFramework, public RecordingFrameworkChannels {
public:
    // The false flag makes lookUp() build network sources, and makes a switch replace instead of
    // enable.
    explicit FakeSenders(std::vector<std::string>& log) : FakeFramework("sender", log, false) {}
    std::optional<CaptureDeviceChannelsError> channelsError;
    CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
    updateAudioChannels(const AudioCaptureDeviceOptions& options, bool) override {
        log_.push_back("sender.updateAudioChannels(" + std::to_string(options.channelsPerFrame) + ")");
        if (channelsError) return *channelsError;
        // Reports the requested channel count with an empty connection name.
        return CaptureAudioChannelsUpdate{{}, AudioConnectionState{QString(), options.channelsPerFrame}, std::nullopt};
    }
};

// Like a capture card: connections and channel counts. The card answers
// with what it took, which the test scripts: the state of its audio input
// and of its timecode input after the change.
class FakeCards : public FakeFramework, public RecordingFrameworkConnection, public RecordingFrameworkChannels {
public:
    explicit FakeCards(std::vector<std::string>& log) : FakeFramework("card", log, false) {}
    std::optional<CaptureDeviceConnectionError> connectionError;
    std::optional<CaptureDeviceChannelsError> channelsError;
    // The audio state that goes with a change. When set, a video connection change also makes its
    // connection the active audio one, and updateAudioChannels() reports it in place of the
    // requested values.
    std::optional<AudioConnectionState> audioAfterChange;
    // The video connection that a change of the audio connection brings with it; empty leaves the
    // active one alone.
    std::optional<QString> videoAfterChange;
    std::optional<AudioConnectionState> timecodeAfterChange;
    // The device named in connection and channel answers: the one with the lowest id, as the set
    // is sorted, or a default device when none is present.
    RecordingFrameworkDevice card() const {
        return present.empty() ? RecordingFrameworkDevice{} : lookUp(*present.begin()).value_or(RecordingFrameworkDevice{});
    }
    // The connections in use; asking for one of them again changes nothing, as on a card.
    std::optional<QString> activeVideo;
    std::optional<QString> activeAudio;
    // The connector the last device selection asked for; none when it named none.
    std::optional<QString> selectedWithConnection;
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) override {
        // A selection without a connector clears the one remembered from an earlier selection, so
        // the field describes the latest call only.
        selectedWithConnection.reset();
        return FakeFramework::updateVideoDevice(device, format, force);
    }
    CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format,
                      const std::optional<QString>& connection, bool force) override {
        // The connector is kept only in this field; the log entry is the same as for a selection
        // without one.
        selectedWithConnection = connection;
        // The base is named explicitly because an unqualified call would reach the override above,
        // which clears the connector just stored.
        return FakeFramework::updateVideoDevice(device, format, force);
    }
    CaptureResult<CaptureVideoConnectionUpdate, CaptureDeviceConnectionError>
    updateVideoConnection(const QString& connection) override {
        log_.push_back("card.updateVideoConnection(" + connection.toStdString() + ")");
        // A scripted error returns before any state changes, so the active connections stay as
        // they were.
        if (connectionError) return *connectionError;
        // Asking for the active connection is answered with this error value, which here stands
        // for no change. With nothing active yet, the first request always goes through.
        if (activeVideo == connection) return CaptureDeviceConnectionError::noDeviceSelected;
        activeVideo = connection;
        // The audio input may follow the video connector: with a scripted state its connection
        // becomes active, so asking for that one next counts as no change.
        if (audioAfterChange) activeAudio = audioAfterChange->connection;
        return CaptureVideoConnectionUpdate{card(), connection, audioAfterChange, timecodeAfterChange};
    }
    CaptureResult<CaptureAudioConnectionUpdate, CaptureDeviceConnectionError>
    updateAudioConnection(const QString& connection) override {
        log_.push_back("card.updateAudioConnection(" + connection.toStdString() + ")");
        if (connectionError) return *connectionError;
        // Mirrors the video case: the same connection again is no change, and a scripted video
        // connection follows the audio one.
        if (activeAudio == connection) return CaptureDeviceConnectionError::noDeviceSelected;
        activeAudio = connection;
        if (videoAfterChange) activeVideo = *videoAfterChange;
        // The audio state in the answer is the scripted one, even when it is empty or names
        // another connection than the requested one.
        return CaptureAudioConnectionUpdate{card(), audioAfterChange, videoAfterChange, timecodeAfterChange};
    }
    CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
    updateAudioChannels(const AudioCaptureDeviceOptions& options, bool) override {
        log_.push_back("card.updateAudioChannels(" + std::to_string(options.channelsPerFrame) + ")");
        if (channelsError) return *channelsError;
        // Without a scripted state, the requested connection and count are reported as taken. The
        // active connections aren't touched here.
        return CaptureAudioChannelsUpdate{card(),
                                          audioAfterChange.value_or(AudioConnectionState{options.connection,
                                                                                         options.channelsPerFrame}),
                                          timecodeAfterChange};
    }
};

} // namespace kestrin::test
