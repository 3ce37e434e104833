#pragma once

#include "foundation/StoredJson.h"
#include "models/capture/CaptureDevice.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/TimecodeActionsConnection.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace kestrin {

template <class C>
class ConnectionFields;

// What a linear-timecode connection asks of the recording side when the
// operator changes only the options of the same audio device: the recording
// model applies them to the card at once. Set by the family's wiring; main thread.
class LTCAudioDeviceOptionsSink {
public:
    virtual ~LTCAudioDeviceOptionsSink() = default;
    virtual void changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection) = 0;
    virtual void changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame) = 0;
};

// One timecode input carried as audio: which source and channel carry it,
// the gate below which samples count as silence, freewheeling over short
// drop-outs, and whether the timecode drives the timecode actions. A new one
// is disabled and has no source. Interface and host are kept for the common
// shape only. Main thread, as every connection.
class LTCConnection : public DescribedConnection<LTCConnection, Connection>, public TimecodeActionsConnection {
public:
    static constexpr const char* storedName = "ltcConnections";
    // The gate's bounds as the editor formats it; one step below the
    // minimum is the slider's position for a gate that is off.
    static constexpr float gateMinimum = -120;
    static constexpr float gateMaximum = -5;
    static constexpr float gateSliderMinimum = gateMinimum - 1;
    static constexpr float gateSliderMaximum = gateMaximum;
    static constexpr float defaultGate = -60;
    // The gate that lets every sample through.
    static constexpr float gateOff = std::numeric_limits<float>::lowest();
    static constexpr int defaultFramesToFreewheel = 5;
    static constexpr const char* defaultHostname = "placeholder";

    LTCConnection();

    ConnectionKind kind() const override { return ConnectionKind::linearTimecode; }

    // Each setter stores a changed value and hands the edit to the document.
    AudioCaptureDevice audioCaptureDevice() const { return audioCaptureDevice_; }
    // Another device (framework or id) is an edit like any other; the same
    // device with other options is saved and handed to the recording side
    // at once, without restarting the input.
    void setAudioCaptureDevice(const AudioCaptureDevice& device);
    // Counted from 1; stored as set, the handler and decoder judge it.
    std::int64_t audioChannel() const { return audioChannel_; }
    void setAudioChannel(std::int64_t channel) { assign(audioChannel_, channel); }
    bool freewheel() const { return freewheel_; }
    void setFreewheel(bool freewheel) { assign(freewheel_, freewheel); }
    std::uint64_t numberFramesToFreewheel() const { return numberFramesToFreewheel_; }
    void setNumberFramesToFreewheel(std::uint64_t count) { assign(numberFramesToFreewheel_, count); }
    float gateValueInDecibels() const { return gateValueInDecibels_; }
    // A NaN always counts as a change.
    void setGateValueInDecibels(float value);
    // The editor's slider: below the gate's minimum switches the gate off,
    // otherwise the gate is the slider rounded, halves away from zero.
    float gateValueInDecibelsSlider() const { return gateValueInDecibelsSlider_; }
    void setGateValueInDecibelsSlider(float value);
    bool timecodeActionsObserved() const override { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed) override { assign(timecodeActionsObserved_, observed); }

    // The gate as the editor shows it: "-∞ dB" while the slider is below the
    // gate's minimum, else the whole number and " dB".
    QString gateValueText() const;

    // Where option-only changes of the same device go; none: they are saved only.
    static void setAudioDeviceOptionsSink(std::weak_ptr<LTCAudioDeviceOptionsSink> sink);

    // A disabled copy with the same name and settings.
    void copySettings(const LTCConnection& other);

    // "id", "name", "enabled", "interface", "hostname", "audioCaptureDevice",
    // "audioChannel", "freewheel", "numberFramesToFreewheel",
    // "gateValueInDecibels" and "timecodeActionsObserved".
    // The last two are optional (-60 and false); StoredValueError for a
    // missing or wrong member. The slider follows the stored gate.
    static const ConnectionFields<LTCConnection>& fields();

private:
    template <class C>
    friend class ConnectionFields;
    // The slider position that gives a stored gate.
    static float sliderFor(float gate);

    AudioCaptureDevice audioCaptureDevice_;
    std::int64_t audioChannel_ = 1;
    bool freewheel_ = false;
    std::uint64_t numberFramesToFreewheel_ = defaultFramesToFreewheel;
    float gateValueInDecibels_ = defaultGate;
    float gateValueInDecibelsSlider_ = defaultGate;
    bool timecodeActionsObserved_ = false;
};

std::shared_ptr<LTCConnection> makeLTCConnection();

} // namespace kestrin
