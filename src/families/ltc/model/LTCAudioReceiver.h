#pragma once

#include "models/capture/AudioCaptureProcessor.h"
#include "models/capture/CaptureDevice.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brellow {
class CaptureSession;
struct AudioSample;
} // namespace brellow

namespace kestrin {

class SerialQueue;

// A sound-server source read for timecode through a capture session of its
// own; its buffers go to the reader on the reader's queue. Main thread.
class LTCAudioReceiver {
public:
    using SessionMaker = std::function<std::shared_ptr<brellow::CaptureSession>()>;

    LTCAudioReceiver(std::weak_ptr<AudioCaptureProcessor> reader, std::shared_ptr<SerialQueue> queue);
    ~LTCAudioReceiver();

    // Opens the device when it is not the one open; the failure's text when
    // the session refuses it.
    std::optional<std::string> start(const CaptureDevice& device, const SessionMaker& makeSession);
    void stop();

    bool isRunning() const;
    // The unique id of the device open; none without an input.
    std::optional<QString> deviceId() const { return deviceId_; }

private:
    std::weak_ptr<AudioCaptureProcessor> reader_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<brellow::CaptureSession> session_;
    std::optional<QString> deviceId_;
};

} // namespace kestrin
