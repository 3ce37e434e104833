/*
 * Opens an audio device in a capture session and forwards its samples to the reader. The session
 * is made at the first start and kept across device changes; stop drops it, so the next start asks
 * makeSession for another. deviceId_ is set only after a configuration succeeds.
 */
#include "families/ltc/model/LTCAudioReceiver.h"

#include "foundation/SerialQueue.h"
#include "models/capture/AVFModel.h"

#include <brellow/CaptureSession.h>

namespace kestrin {

LTCAudioReceiver::LTCAudioReceiver(std::weak_ptr<AudioCaptureProcessor> reader, std::shared_ptr<SerialQueue> queue)
    : reader_(std::move(reader)), queue_(std::move(queue)) {}

LTCAudioReceiver::~LTCAudioReceiver() { stop(); }

bool LTCAudioReceiver::isRunning() const { return session_ && session_->isRunning(); }

std::optional<std::string> LTCAudioReceiver::start(const CaptureDevice& device, const SessionMaker& makeSession) {
    if (!session_) session_ = makeSession ? makeSession() : nullptr;
    if (!session_) return std::string("No capture session");
    if (deviceId_ && *deviceId_ == device.uniqueID) {
        if (!session_->isRunning()) session_->start();
        return std::nullopt;
    }
    const brellow::CaptureDeviceInfo info{device.uniqueID.toStdString(), device.localizedName.toStdString(), "", ""};
    // The callback holds this weak copy instead of the receiver, so it does not keep the reader
    // alive and does not depend on the receiver's lifetime.
    auto reader = reader_;
    const auto failure =
        session_->configure([&](brellow::CaptureConfiguration& c) -> std::optional<brellow::CaptureFailure> {
            c.removeAudioInput();
            if (auto error = c.setAudioDevice(info)) return error;
            // An output added for an earlier device is kept, so changing device replaces only the
            // input.
            if (c.audioDataOutput) return std::nullopt;
            return c.setAudioOutput(
                [reader](brellow::AudioSampleRef sample, const std::vector<brellow::CaptureAudioChannel>&) {
                    // Delivered on the reader's queue already.
                    if (!sample) return;
                    if (auto target = reader.lock()) target->receiveAudio(audioSampleBufferOf(*sample));
                },
                queue_);
        });
    if (failure) {
        // With no device recorded, a retry with the same id configures again instead of taking the
        // early return above.
        deviceId_.reset();
        return failure->underlying.empty() ? std::string(brellow::captureErrorName(failure->error)) : failure->underlying;
    }
    deviceId_ = device.uniqueID;
    if (!session_->isRunning()) session_->start();
    return std::nullopt;
}

void LTCAudioReceiver::stop() {
    if (session_) session_->stop();
    session_.reset();
    deviceId_.reset();
}

} // namespace kestrin
