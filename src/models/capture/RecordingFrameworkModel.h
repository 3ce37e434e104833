#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceControls.h"
#include "models/capture/CaptureFormat.h"
#include "models/capture/DeckLinkDeviceInfo.h"
#include "models/capture/VideoFormat.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace kestrin {

class CaptureDeviceRotation;

// A network sender as the NDI source carries it.
struct NDISource {
    QString uniqueId;
    QString name;
    std::optional<std::int64_t> audioChannelCount;
    friend bool operator==(const NDISource&, const NDISource&) = default;
};

// One platform device a source has discovered: a camera or sound-server
// source (shared, with its formats), a DeckLink device, or an NDI sender.
struct RecordingFrameworkDevice {
    std::variant<std::shared_ptr<const CaptureDevice>, std::shared_ptr<const DeckLinkDeviceInfo>, NDISource> device;

    const CaptureDevice* avFoundation() const;
    const DeckLinkDeviceInfo* deckLink() const;
    const NDISource* ndi() const;
    // The platform's object equality: the same shared object, or the same sender.
    friend bool operator==(const RecordingFrameworkDevice&, const RecordingFrameworkDevice&) = default;
};

// Failures of the selection and format operations. None carries a text of
// its own: the engine reports them as capture events. The *AlreadySelected
// cases mean that nothing changed.
enum class CaptureDeviceError {
    invalidFramework, noDeviceSelected, deviceAlreadySelected, optionAlreadySelected, failedToChangeDevice,
    failedToChangeOption,
};
struct VideoCaptureDeviceFormatError {
    enum class Code { formatAlreadySelected, noDeviceSelected, failedToChangeFormat } code;
    std::optional<VideoFormat> formatInUse; // with formatAlreadySelected
    friend bool operator==(const VideoCaptureDeviceFormatError&, const VideoCaptureDeviceFormatError&) = default;
};
struct AudioCaptureDeviceFormatError {
    enum class Code { formatAlreadySelected, noDeviceSelected, failedToChangeFormat } code;
    std::optional<AudioFormat> formatInUse;
    friend bool operator==(const AudioCaptureDeviceFormatError&, const AudioCaptureDeviceFormatError&) = default;
};
enum class CaptureDeviceChannelsError { invalidFramework, noDeviceSelected, channelsAlreadySelected, failedToChangeChannels };
enum class CaptureDeviceConnectionError { invalidFramework, noDeviceSelected, failedToChangeConnection };

struct CaptureVideoDeviceUpdate {
    RecordingFrameworkDevice device;
    std::optional<VideoFormat> format;  // none when no device format matched
    std::optional<QString> connection;  // the active video connection; empty for cameras
};
struct CaptureAudioDeviceUpdate {
    RecordingFrameworkDevice device;
    std::optional<AudioFormat> format;
    std::optional<AudioCaptureDeviceOptions> options;
};
struct CaptureVideoFormatUpdate {
    RecordingFrameworkDevice device;
    VideoDimensions resolution;
    std::optional<FrameRate> frameRate;
};
struct CaptureAudioFormatUpdate {
    RecordingFrameworkDevice device;
    AudioFormat format;
};
// An audio input of a device as a connection or channel change left it: its
// display name (an embedded input names its video connection) and channels.
struct AudioConnectionState {
    QString connection;
    int channelsPerFrame = 0;
    friend bool operator==(const AudioConnectionState&, const AudioConnectionState&) = default;
};
// A change of the selected device's connection or channel count also moves
// whatever else reads the same device: its audio when it is the audio device
// too, its video when it is the video device too, and the input its
// timecode readers use.
struct CaptureVideoConnectionUpdate {
    RecordingFrameworkDevice device;
    QString connection; // the video connection now active
    std::optional<AudioConnectionState> audio;
    std::optional<AudioConnectionState> timecode;
};
struct CaptureAudioConnectionUpdate {
    RecordingFrameworkDevice device;
    std::optional<AudioConnectionState> audio;
    std::optional<QString> videoConnection;
    std::optional<AudioConnectionState> timecode;
};
struct CaptureAudioChannelsUpdate {
    RecordingFrameworkDevice device;
    AudioConnectionState audio;
    std::optional<AudioConnectionState> timecode;
};

// Either the success record or the error, never both.
template <typename Value, typename Error>
using CaptureResult = std::variant<Value, Error>;

// What a source asks for when it takes an audio device: the format and codec
// for cameras and microphones, the options for sources that have them.
struct AudioDeviceRequest {
    std::optional<AudioFormat> format;
    RecordingAudioCodec codec = RecordingAudioCodec::aac;
    std::optional<AudioCaptureDeviceOptions> options;
};

// The clock in which a source's sample times run.
enum class CaptureClock { sessionClock, hostTime };

// The contract every capture source implements. Capabilities are separate
// interfaces that a source also implements where its devices have them; the
// engine asks for one with capability<T>(source). Called on the main thread;
// sources never throw past these calls.
class RecordingFrameworkModel {
public:
    virtual ~RecordingFrameworkModel() = default;

    // After a successful switch the engine configures capture only when this is true.
    virtual bool enableOnSwitch() const = 0;
    // After an audio switch the engine records the active device for display only when this is true.
    virtual bool replaceOnSwitch() const = 0;
    virtual bool hasActiveAudioDevice() const = 0;
    // None when the selection is another source's or names no device known now.
    virtual std::optional<RecordingFrameworkDevice> discoveredVideoDevice(const VideoCaptureDevice& selection) const = 0;
    virtual std::optional<RecordingFrameworkDevice> discoveredAudioDevice(const AudioCaptureDevice& selection) const = 0;
    virtual CaptureClock videoCaptureClock() const = 0;
    virtual CaptureClock audioCaptureClock() const = 0;
    virtual CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) = 0;
    virtual CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
    updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) = 0;
    virtual void configureVideoCapture() = 0;
    virtual void configureAudioCapture() = 0;
    virtual void deselectVideoDevice() = 0;
    virtual void deselectAudioDevice() = 0;
};

template <typename Capability>
Capability* capability(RecordingFrameworkModel* source) {
    return dynamic_cast<Capability*>(source);
}

class RecordingFrameworkFormat {
public:
    virtual ~RecordingFrameworkFormat() = default;
    virtual CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>
    applyVideoFormat(const VideoFormat& format) = 0;
    // The connection and channel count are those of the audio device the
    // recording model uses, which a source with several inputs keeps.
    virtual CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
    applyAudioFormat(const std::optional<AudioFormat>& format, const QString& connection, int channelsPerFrame,
                     std::optional<double> fallbackSampleRate, RecordingAudioCodec codec) = 0;
};

class RecordingFrameworkZoom {
public:
    virtual ~RecordingFrameworkZoom() = default;
    // The factor moved into the device's zoom range; none for an unknown device.
    virtual std::optional<double> clampToDeviceRange(double zoomFactor, const QString& deviceId) const = 0;
    virtual void applyZoom(const QString& deviceId) = 0;
};

class RecordingFrameworkTorch {
public:
    virtual ~RecordingFrameworkTorch() = default;
    virtual void flashForSnapshot() = 0;
    virtual void flashForRecordingStart() = 0;
};

class RecordingFrameworkCodec {
public:
    virtual ~RecordingFrameworkCodec() = default;
    virtual void audioCodecChanged(RecordingAudioCodec codec) = 0;
};

class RecordingFrameworkInterruption {
public:
    virtual ~RecordingFrameworkInterruption() = default;
    virtual bool isInterrupted() const = 0;
};

class RecordingFrameworkChannels {
public:
    virtual ~RecordingFrameworkChannels() = default;
    // New options for the audio device in use, without switching device.
    virtual CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
    updateAudioChannels(const AudioCaptureDeviceOptions& options, bool force) = 0;
};

class RecordingFrameworkConnection {
public:
    virtual ~RecordingFrameworkConnection() = default;
    // Selects the device as RecordingFrameworkModel::updateVideoDevice does,
    // capturing from the given connector.
    virtual CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
    updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format,
                      const std::optional<QString>& connection, bool force) = 0;
    virtual CaptureResult<CaptureVideoConnectionUpdate, CaptureDeviceConnectionError>
    updateVideoConnection(const QString& connection) = 0;
    virtual CaptureResult<CaptureAudioConnectionUpdate, CaptureDeviceConnectionError>
    updateAudioConnection(const QString& connection) = 0;
};

class RecordingFrameworkDroppedFrame {
public:
    virtual ~RecordingFrameworkDroppedFrame() = default;
    virtual void resumeAfterDroppedFrame() = 0;
};

class RecordingFrameworkFormatChanged {
public:
    virtual ~RecordingFrameworkFormatChanged() = default;
    virtual void acknowledgeFormatChange() = 0;
};

// What a change made for a device's timecode readers left on that device:
// the options its readers now get, and, when the device also serves the
// recording, its audio options and its video connection.
struct CaptureTimecodeConnectionUpdate {
    AudioConnectionState timecode;
    std::optional<AudioConnectionState> audio;
    std::optional<QString> videoConnection;
};
struct CaptureTimecodeChannelsUpdate {
    AudioConnectionState timecode;
    std::optional<AudioConnectionState> audio;
};

// Sources whose audio inputs also feed timecode readers (capture cards):
// another connection or channel count for a device those readers use,
// whether or not it is the recording's audio device.
class RecordingFrameworkTimecode {
public:
    virtual ~RecordingFrameworkTimecode() = default;
    virtual CaptureResult<CaptureTimecodeConnectionUpdate, CaptureDeviceConnectionError>
    updateTimecodeAudioConnection(const RecordingFrameworkDevice& device, const QString& connection) = 0;
    virtual CaptureResult<CaptureTimecodeChannelsUpdate, CaptureDeviceChannelsError>
    updateTimecodeAudioChannels(const RecordingFrameworkDevice& device, int channels) = 0;
};

class RecordingFrameworkExposure {
public:
    virtual ~RecordingFrameworkExposure() = default;
    virtual void setExposureMode(CaptureDeviceExposure::Mode mode) = 0;
    virtual void setExposureTargetBias(float bias) = 0;
    virtual void setShutterDuration(float seconds) = 0;
    virtual void setISO(float iso) = 0;
    virtual void setShutterDurationAndISO(float seconds, float iso) = 0;
    virtual std::optional<CaptureDeviceExposure> exposureCapabilities(const VideoCaptureDevice& device) const = 0;
    virtual std::optional<float> currentShutterDuration() const = 0;
    virtual std::optional<float> currentISO() const = 0;
    // How far the metered exposure is from the target, in EV; positive is too bright.
    virtual std::optional<float> exposureTargetOffset() const = 0;
};

class RecordingFrameworkFocus {
public:
    virtual ~RecordingFrameworkFocus() = default;
    virtual void setFocusMode(CaptureDeviceFocus::Mode mode) = 0;
    virtual void setLensPosition(float position) = 0;
    virtual std::optional<float> currentLensPosition() const = 0;
    virtual std::optional<CaptureDeviceFocus> focusCapabilities(const VideoCaptureDevice& device) const = 0;
};

class RecordingFrameworkFocusExposurePoint {
public:
    virtual ~RecordingFrameworkFocusExposurePoint() = default;
    virtual void setFocusPointOfInterest(double x, double y) = 0;
    virtual void setExposurePointOfInterest(double x, double y) = 0;
};

class RecordingFrameworkWhiteBalance {
public:
    virtual ~RecordingFrameworkWhiteBalance() = default;
    virtual void setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) = 0;
    virtual void setWhiteBalanceTemperatureAndTint(float temperature, float tint) = 0;
    virtual std::optional<CaptureDeviceWhiteBalance> whiteBalanceCapabilities(const VideoCaptureDevice& device) const = 0;
    virtual std::optional<float> currentWhiteBalanceTemperature() const = 0;
    virtual std::optional<float> currentWhiteBalanceTint() const = 0;
};

// How the engine applies a selection to its source, in the contract's order:
// deselect, look up, update; then the rotation follows a camera (or resets
// for any other device) and capture is configured only when the source asks
// for it. No device known for the selection is a failed device change.
CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
applyVideoSelection(RecordingFrameworkModel& source, const VideoCaptureDevice& selection, const VideoFormat& format,
                    bool force, CaptureDeviceRotation& rotation);
CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
applyAudioSelection(RecordingFrameworkModel& source, const AudioCaptureDevice& selection,
                    const AudioDeviceRequest& request, bool force);

} // namespace kestrin
