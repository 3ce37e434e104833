// The linear-timecode family's view of the coordinator: the recording
// model's sources and register of timecode readers, capture sessions for
// sound-server sources, and the timecode actions.
#include "app/FamilyWiring.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCConnectionServices.h"
#include "foundation/MainQueue.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include <brellow/CaptureSession.h>

namespace kestrin {

namespace {

// One object serves three roles: what the connections ask of the recording side, the sink for
// device options edited on a connection, and the follower told when the recording side changes the
// device's options. It keeps no recording model of its own but looks it up on each call.
class LTCServices final : public LTCConnectionServices,
                          public LTCAudioDeviceOptionsSink,
                          public RecordingTimecodeTap::TimecodeAudioDeviceFollower {
public:
    LTCServices(std::weak_ptr<FamilyWiringContext> context, TimecodeActionsProcessor::TimecodeSink timecode)
        : context_(std::move(context)), timecode_(std::move(timecode)) {}

    // Null when the context is gone, the coordinator is no longer alive or there is no recording
    // model. Callers check for it, so a late call during shutdown does nothing or returns an empty
    // answer.
    RecordingModel* recording() const {
        const auto context = context_.lock();
        return context && context->isCoordinatorAlive() ? context->recordingModel() : nullptr;
    }

    RecordingFrameworkModel* frameworkModel(CaptureFramework framework) const override {
        auto* model = recording();
        return model ? model->deviceApplication().frameworkModel(framework) : nullptr;
    }
    // Empty both when there is no recording model and when the model has no audio device to give.
    std::optional<AudioCaptureDevice> recordingAudioDevice() const override {
        auto* model = recording();
        if (!model) return std::nullopt;
        return model->screenMirror().audioCaptureDevice();
    }
    std::shared_ptr<brellow::CaptureSession> makeCaptureSession() const override {
        return std::make_shared<brellow::CaptureSession>();
    }
    // Returns false when there is no model to watch, so the caller knows that no call will come.
    bool whenAudioSourcesChange(std::function<void()> changed) override {
        auto* model = recording();
        if (!model) return false;
        // Whichever comes first; a second call finds nothing left to start.
        QObject::connect(&model->view(), &RecordingViewModel::audioCaptureDevicesListChanged, &model->view(), changed,
                         Qt::SingleShotConnection);
        // Each connection ends after its own first signal, but neither ends the other. A list
        // change followed by a device change therefore runs the callback twice, and it has to bear
        // that. The first connect copied the callback, so it can be moved here.
        QObject::connect(&model->screenMirror(), &RecordingScreenMirror::audioCaptureDeviceChanged, model,
                         std::move(changed), Qt::SingleShotConnection);
        return true;
    }
    void registerTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler, const AudioCaptureDevice& device,
                                  int channel) override {
        // Without a recording model the registration is dropped, not kept for later.
        if (auto* model = recording()) model->timecodeTap().registerAudioTimecodeObserver({handler, device, channel});
    }
    void registerCaptureCardTimecodeObserver(const std::shared_ptr<ConnectionHandler>& handler,
                                             const AudioCaptureDevice& device, int channel) override {
        if (auto* model = recording())
            model->timecodeTap().registerCaptureCardTimecodeObserver({handler, device, channel});
    }
    void removeTimecodeObservers(const QUuid& handlerId) override {
        if (auto* model = recording()) model->timecodeTap().removeAudioTimecodeObservers(handlerId);
    }
    void reportObservedAudioChannelCount(std::optional<std::int64_t> count, const AudioCaptureDevice& device) override {
        // From the handler queue: the recording model is the main thread's.
        postToMain([weak = context_, count, device] {
            const auto context = weak.lock();
            if (!context || !context->isCoordinatorAlive()) return;
            if (auto* model = context->recordingModel()) model->screenMirror().observeAudioChannelCount(count, device);
        });
    }
    // The actions take timecode as MIDITimecode, so the fields are copied over one by one. The
    // sink is called directly on the caller's thread, and an empty sink drops the message.
    void forwardTimecode(const LinearTimecodeMessage& message) override {
        if (!timecode_) return;
        MIDITimecode timecode;
        timecode.h = message.h;
        timecode.m = message.m;
        timecode.s = message.s;
        timecode.f = message.f;
        timecode.sf = message.sf;
        timecode.frameRate = message.frameRate;
        timecode.fractions = message.fractions;
        timecode.errorCorrected = message.errorCorrected;
        timecode_(timecode);
    }

    void changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection) override {
        if (auto* model = recording()) model->timecodeTap().changeTimecodeAudioDevice(device, connection);
    }
    void changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame) override {
        if (auto* model = recording()) model->timecodeTap().changeTimecodeAudioDeviceOptions(device, channelsPerFrame);
    }

    // The stored connections that read the device take its new options, in
    // the show's order; each change runs the connection's own observer.
    void followTimecodeAudioDevice(const AudioCaptureDevice& device) override {
        const auto context = context_.lock();
        if (!context || !context->isCoordinatorAlive()) return;
        auto* settings = context->portableSettings();
        if (!settings) return;
        // Held in a local for the whole loop, since each setter below runs an observer while the
        // loop is still going.
        const auto stored = settings->connections();
        for (const auto& entry : stored) {
            // Connections of other kinds give null here and are passed over.
            auto ltc = std::dynamic_pointer_cast<LTCConnection>(entry.connection);
            if (!ltc || !sameCaptureDevice(ltc->audioCaptureDevice(), device)) continue;
            // The test above finds the same device whatever its options; this one compares the
            // whole value. A connection reading the device with 2 channels takes the new value
            // when it says 8, while one that already says 8 is left alone and its observer does
            // not run.
            if (!(ltc->audioCaptureDevice() == device)) ltc->setAudioCaptureDevice(device);
        }
    }

private:
    // Weak, because the network model reached through the context holds these services; a strong
    // pointer back could keep both alive.
    std::weak_ptr<FamilyWiringContext> context_;
    TimecodeActionsProcessor::TimecodeSink timecode_;
};

// The same object is handed out under each role, so all of them see one context. The last call
// takes the local pointer by move and has to stay last.
void wireLTC(const std::shared_ptr<FamilyWiringContext>& context) {
    auto services = std::make_shared<LTCServices>(context, context->timecodeActionsProcessor().timecodeSink());
    LTCConnection::setAudioDeviceOptionsSink(services);
    context->networkModel().provide<RecordingTimecodeTap::TimecodeAudioDeviceFollower>(services);
    context->networkModel().provide<LTCConnectionServices>(std::move(services));
}

// Registered during static initialisation; the wiring itself runs later, when a context is passed
// in.
const FamilyWiringRegistration registration("ltc", wireLTC);

} // namespace

} // namespace kestrin
