#pragma once

#include "models/capture/CaptureDevice.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/network/timecode/TimecodeMessage.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brellow {
class CaptureSession;
}

namespace kestrin {

class ConnectionHandler;

// What a linear-timecode handler needs of the recording side and the
// actions, which live to its right: the family's wiring implements it over
// the coordinator's models. Main thread, except forwardTimecode and
// reportObservedAudioChannelCount (any thread).
class LTCConnectionServices {
public:
    virtual ~LTCConnectionServices() = default;

    // The source of the framework as the recording model holds it; none
    // without a coordinator, a recording model or such a source.
    virtual RecordingFrameworkModel* frameworkModel(CaptureFramework framework) const = 0;
    // The recording model's own audio device, none without a recording model.
    virtual std::optional<AudioCaptureDevice> recordingAudioDevice() const = 0;
    // A capture session of the handler's own for a sound-server source.
    virtual std::shared_ptr<brellow::CaptureSession> makeCaptureSession() const = 0;
    // Calls `changed` once, on the main thread, the next time the recording's
    // list of audio sources or its own audio device changes; false, and
    // never called, without a recording model.
    virtual bool whenAudioSourcesChange(std::function<void()> changed) = 0;

    // The recording's register of timecode readers (one entry per handler).
    virtual void registerTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler,
                                          const AudioCaptureDevice& device, int channel) = 0;
    // A reader of a capture card: the recording's audio device, its screen's
    // entry and the stored choice take the card's active options when they
    // name the card, then the reader is registered and the preview marks
    // its timecode channels.
    virtual void registerCaptureCardTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler,
                                                     const AudioCaptureDevice& device, int channel) = 0;
    virtual void removeTimecodeObservers(const QUuid& handlerId) = 0;
    virtual void reportObservedAudioChannelCount(std::optional<std::int64_t> count,
                                                 const AudioCaptureDevice& device) = 0;

    // Hands a position to the timecode actions.
    virtual void forwardTimecode(const LinearTimecodeMessage& message) = 0;
};

} // namespace kestrin
