// The coordinator's network side: the network model, the families' wiring
// units, the actions settings, the sACN status output and the connection limits.
#include "app/AppCoordinator.h"

#include "app/FamilyWiring.h"
#include "app/RecordingSettingsDocumentAdapter.h"
#include "foundation/MainQueue.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/network/services/SACNOutputService.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/ActionsSettingsTarget.h"

namespace kestrin {

namespace {

// Edited actions settings go straight to the processors, which take them on
// their own queues.
class ProcessorsActionsTarget : public ActionsSettingsTarget {
public:
    ProcessorsActionsTarget(std::shared_ptr<OSCActionsProcessor> osc, std::shared_ptr<MIDIActionsProcessor> midi,
                            std::shared_ptr<TimecodeActionsProcessor> timecode)
        : osc_(std::move(osc)), midi_(std::move(midi)), timecode_(std::move(timecode)) {}
    void applyOSCActionsId(std::optional<std::int64_t> actionsId) override { osc_->updateActionsId(actionsId); }
    void applyMIDIMaps(const std::vector<MIDIActionsMap>& maps) override { midi_->updateMaps(maps); }
    void applyMIDICapturing(bool capturing) override { midi_->setCapturing(capturing); }
    void applyTimecodeActions(const TimecodeActionsSettings& settings) override { timecode_->apply(settings); }

private:
    std::shared_ptr<OSCActionsProcessor> osc_;
    std::shared_ptr<MIDIActionsProcessor> midi_;
    std::shared_ptr<TimecodeActionsProcessor> timecode_;
};

} // namespace

// What the families' wiring units see of the coordinator.
class CoordinatorFamilyContext final : public FamilyWiringContext {
public:
    explicit CoordinatorFamilyContext(AppCoordinator& coordinator) : coordinator_(&coordinator) {}

    NetworkModel& networkModel() const override { return *coordinator_->networkModel_; }
    OSCActionsProcessor& oscActionsProcessor() const override { return *coordinator_->oscActionsProcessor_; }
    MIDIActionsProcessor& midiActionsProcessor() const override { return *coordinator_->midiActionsProcessor_; }
    TimecodeActionsProcessor& timecodeActionsProcessor() const override {
        return *coordinator_->timecodeActionsProcessor_;
    }

    bool isCoordinatorAlive() const override { return !coordinator_.isNull(); }
    PortableSettings* portableSettings() const override {
        return coordinator_ ? coordinator_->portableSettings_.get() : nullptr;
    }
    RecordingModel* recordingModel() const override {
        return coordinator_ ? coordinator_->recordingModel_.get() : nullptr;
    }
    std::vector<DiscoveredAudioDevice> captureAudioDevices() const override {
        if (!coordinator_ || !coordinator_->captureSourceEngine_) return {};
        return coordinator_->captureSourceEngine_->audioDevices();
    }
    bool isRecording() const override { return coordinator_ && coordinator_->isRecording(); }
    bool isSettingsInFront() const override {
        return coordinator_ && coordinator_->activeDisplay_ == AppCoordinator::Display::settings;
    }

private:
    QPointer<AppCoordinator> coordinator_;
};

// ============================================================================
// Network model and the families
// ============================================================================

void AppCoordinator::wireNetwork() {
    networkModel_ = std::make_unique<NetworkModel>();
    networkModel_->setDocument(portableSettings_.get());
    networkModel_->provide(oscActionsProcessor_);
    networkModel_->provide(midiActionsProcessor_);
    networkModel_->provide(timecodeActionsProcessor_);
    // ---- Families ----
    // Each family that needs the coordinator hands its services to the models
    // from its own wiring unit (src/families/<family>/wiring/).
    const auto context = std::make_shared<CoordinatorFamilyContext>(*this);
    for (const auto& [family, wire] : FamilyWirings::all()) wire(context);
    // ---- End of families ----
    // ---- sACN status output ----
    makeSACNOutputFactory();
    // ---- End of sACN status output ----
    connect(networkModel_.get(), &NetworkModel::runningChanged, this, &AppCoordinator::networkRunningChanged);
    portableSettings_->setNetworkModel(networkModel_.get());
}

void AppCoordinator::wireActionsSettings() {
    actionsSettingsTarget_ =
        std::make_unique<ProcessorsActionsTarget>(oscActionsProcessor_, midiActionsProcessor_, timecodeActionsProcessor_);
    portableSettings_->setActionsSettingsTarget(actionsSettingsTarget_.get());
    // A map that learns takes its data from the next message the processor gets.
    midiActionsProcessor_->setCaptureHandler([document = QPointer<PortableSettings>(portableSettings_.get())](
                                                 const MIDIShowControl& message) {
        if (document) document->applyCapturedMSC(message);
    });
}

void AppCoordinator::wireConnectionLimits() {
    // Marks the connections that may run; the network does not run yet, so no
    // handler is made here. Later list changes are counted once the change
    // that made them (an added handler, a removed one) is complete.
    networkModel_->applyConnectionLimits();
    connect(portableSettings_.get(), &PortableSettings::connectionsChanged, this, [this] {
        postToMain(this, [this] { networkModel_->applyConnectionLimits(); });
    });
}

void AppCoordinator::networkRunningChanged() {
    const bool running = networkModel_->isRunning();
    if (running) {
        // The processors take the document's actions settings with each run.
        oscActionsProcessor_->updateActionsId(portableSettings_->actions().effectiveOSCActionsId());
        midiActionsProcessor_->updateMaps(portableSettings_->actions().midiMaps);
        timecodeActionsProcessor_->apply(portableSettings_->actions().makeTimecodeActionsSettings());
        timecodeActionsProcessor_->start();
    } else {
        timecodeActionsProcessor_->stop();
    }
    setModelRunning(ModelsRunning::network, running);
}

// ============================================================================
// sACN status output
// ============================================================================

void AppCoordinator::makeSACNOutputFactory() {
    auto environment = networkModel_->environment();
    environment.makeSACNService = [self = QPointer<AppCoordinator>(this)](
                                      SACNOutputConnection& connection, NetworkModel& model,
                                      const QUuid& componentIdentifier, const std::string& sourceName) {
        auto service = SACNOutputService::make(connection, model, componentIdentifier, sourceName);
        // A quit waits until the output has ended its streams.
        service->setRunningReport([self](bool running) {
            if (self) self->setServiceRunning(ServicesRunning::sACNOutput, running);
        });
        return std::shared_ptr<SACNService>(service);
    };
    networkModel_->setEnvironment(std::move(environment));
    // A replaced service goes with its source and never hears its stream's
    // end: the running member follows the service that is there now, so a
    // quit does not wait for one that is gone.
    connect(networkModel_.get(), &NetworkModel::sACNServiceChanged, this, [this] {
        const auto* service = sACNOutputService();
        setServiceRunning(ServicesRunning::sACNOutput, service && service->isTransmitting());
    });
}

SACNOutputService* AppCoordinator::sACNOutputService() const {
    return networkModel_ ? dynamic_cast<SACNOutputService*>(networkModel_->sACNService()) : nullptr;
}

// Both are called on the main thread, where the network model keeps its service.
void AppCoordinator::wireSACNOutput() {
    if (!recordingModel_) return;
    recordingModel_->writerStart().setRecordingStatusOutput([self = QPointer<AppCoordinator>(this)](bool recording) {
        if (auto* service = self ? self->sACNOutputService() : nullptr) service->setRecording(recording);
    });
    recordingModel_->snapshots().setSnapshotFlash([self = QPointer<AppCoordinator>(this)] {
        if (auto* service = self ? self->sACNOutputService() : nullptr) service->flashSnapshotSlot();
    });
}

} // namespace kestrin
