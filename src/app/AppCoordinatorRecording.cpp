// The coordinator's recording side: the recording model and its settings, the
// composition model over its layer sink, the actions adaptors, and the
// camera, microphone and NDI sources.
#include "app/AppCoordinator.h"
#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"

#include "app/ApplicationActionsControl.h"
#include "app/CompositionModelControl.h"
#include "app/CoordinatorRecordingStartSources.h"
#include "app/DocumentActionsControl.h"
#include "app/RecordingActionsControl.h"
#include "app/RecordingModelControl.h"
#include "app/RecordingSettingsApplier.h"
#include "app/RecordingSettingsDocumentAdapter.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/decklink/DeckLinkModel.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/composition/CompositionWidgetFeeds.h"
#include "models/layout/composition/Resolution.h"
#include "models/network/NetworkModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/DeckLinkSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include <brellow/CaptureSession.h>

namespace kestrin {

// ============================================================================
// Recording, composition and actions wiring
// ============================================================================

void AppCoordinator::wireRecording() {
    systemActions_ = std::make_shared<ApplicationActionsControl>(*this);
    actionsTargets_.system = systemActions_;
    documentActions_ = std::make_shared<DocumentActionsControl>(*portableSettings_);
    actionsTargets_.document = documentActions_;
    recordingDocument_ = std::make_unique<RecordingSettingsDocumentAdapter>(*portableSettings_, *this);
    setRecordingModel(std::make_unique<RecordingModel>(recordingModelConfig()));
}

void AppCoordinator::setRecordingModel(std::unique_ptr<RecordingModel> model) {
    if (deviceSettings_) deviceSettings_->setCaptureControl(model ? &model->deviceApplication() : nullptr);
    if (model && networkModel_)
        model->timecodeTap().setTimecodeAudioDeviceFollower(
            networkModel_->service<RecordingTimecodeTap::TimecodeAudioDeviceFollower>());
    // The adaptors over the old model go while it still exists.
    wireRecordingModel(model.get());
    // ---- Recording settings wiring ----
    portableSettings_->setRecordingSettingsTarget(nullptr);
    std::unique_ptr<RecordingSettingsApplier> applier = model ? std::make_unique<RecordingSettingsApplier>(*model) : nullptr;
    // ---- Device and format application: the document's chosen formats follow the devices ----
    if (applier) {
        applier->setPortableSettings(portableSettings_.get());
        model->deviceApplication().setRecordingSettingsStore(applier.get());
    }
    // ---- End of device and format application ----
    recordingSettingsTarget_ = std::move(applier);
    recordingModel_ = std::move(model);
    if (recordingSettingsTarget_) {
        portableSettings_->setRecordingSettingsTarget(recordingSettingsTarget_.get());
        recordingSettingsTarget_->applyRecordingSettings(portableSettings_->recording());
    }
    // ---- End of recording settings wiring ----
    if (recordingModel_) {
        recordingModel_->view().setRecordingSettingsDocument(recordingDocument_.get());
        recordingModel_->setDeviceSettings(deviceSettings_);
        // The state may change on a capture queue: the connection then
        // queues the call to the main thread.
        connect(recordingModel_.get(), &RecordingModel::stateChanged, this, &AppCoordinator::recordingStateChanged);
        // A recording the engine stopped on its own is told in the window's alert.
        connect(recordingModel_.get(), &RecordingModel::alertRequested, this,
                [this](const LocalizedStringResource& title, const LocalizedStringResource& message) {
                    setAlert(AlertType::general(title, message));
                });
        // A new capture size takes the default composition of that size.
        connect(recordingModel_.get(), &RecordingModel::activeVideoResolutionChanged, this,
                [this](const std::optional<Resolution>& resolution) {
                    if (resolution && recordingSettingsTarget_)
                        recordingSettingsTarget_->setActiveVideoCaptureResolution(*resolution);
                    portableSettings_->activateDefaultComposition(resolution, CompositionChangeReason::resolutionChange);
                });
        // ---- sACN status output ----
        wireSACNOutput();
        // ---- End of sACN status output ----
        // ---- Recording start inputs ----
        if (!recordingStartSources_) recordingStartSources_ = std::make_shared<CoordinatorRecordingStartSources>(*this);
        recordingModel_->writerStart().setStartSources(recordingStartSources_);
        // ---- End of recording start inputs ----
    }
    makeCompositionModel();
    recordingStateChanged();
}

// ---- Recording screen ----

RecordingModelConfig AppCoordinator::recordingModelConfig() const {
    RecordingModelConfig config;
    if (deviceSettings_) {
        config.state.userAudioOffset = RecordingModelConfig::userAudioOffset(deviceSettings_->audioOffset());
        config.videoCaptureDevice = deviceSettings_->videoCaptureDevice();
        config.audioCaptureDevice = deviceSettings_->audioCaptureDevice();
    }
    const auto resolution = portableSettings_->recording().resolution;
    config.videoSelectedResolution = Resolution(resolution.width, resolution.height);
    return config;
}

// ---- Recording, composition and actions wiring ----

void AppCoordinator::wireRecordingModel(RecordingModel* model) {
    // ---- Camera replacement after wake ----
    if (model) {
        auto control = std::make_unique<RecordingModelControl>(*this, *model);
        // Read at the wake, when the capture source exists. The new session
        // has no inputs: a forced refresh applies the chosen devices to it
        // (a plain one sees an unchanged device list and does nothing).
        control->setCameraReplacement([self = QPointer<AppCoordinator>(this)] {
            if (!self || !self->avfModel_) return;
            self->avfModel_->replaceCamera();
            self->avfModel_->refreshCaptureDevices(true);
        });
        recordingControl_ = std::move(control);
    } else {
        recordingControl_ = nullptr;
    }
    // ---- End of camera replacement after wake ----
    recordingActions_ = model ? std::make_shared<RecordingActionsControl>(*model, timecodeActionsProcessor_) : nullptr;
    actionsTargets_.recording = recordingActions_;
    setActionsTargets(actionsTargets_);
}

void AppCoordinator::makeCompositionModel() {
    const bool wasRunning = compositionModel_ && isModelRunning(ModelsRunning::composition);
    if (compositionModel_) compositionModel_->stop();
    compositionControl_.reset();
    compositionModel_.reset();
    if (!recordingModel_) return;
    QPointer<AppCoordinator> self(this);
    CompositionModelHooks hooks;
    hooks.activeComposition = [self]() -> Composition* {
        return self && self->portableSettings_ ? self->portableSettings_->activeComposition() : nullptr;
    };
    hooks.reloadStaticImages = [self] {
        if (self && self->portableSettings_) self->portableSettings_->reloadStaticImages();
    };
    hooks.refreshWidgets = [self](const std::set<QUuid>& connectionIds) {
        if (self && self->networkModel_) self->networkModel_->refreshWidgets(connectionIds);
    };
    hooks.setRunning = [self](bool running) {
        if (self) self->setModelRunning(ModelsRunning::composition, running);
    };
    compositionModel_ = CompositionModel::make(recordingModel_->compositionLayerSink(),
                                                           portableSettings_.get(), std::move(hooks));
    compositionControl_ = std::make_unique<CompositionModelControl>(compositionModel_);
    // ---- Connection widget feeds ----
    // One feeds object for the network's whole life, pointed at each new composition model.
    if (networkModel_) {
        auto feeds = std::dynamic_pointer_cast<CompositionWidgetFeeds>(networkModel_->service<ConnectionWidgetFeeds>());
        if (!feeds) {
            feeds = std::make_shared<CompositionWidgetFeeds>();
            networkModel_->provide<ConnectionWidgetFeeds>(feeds);
        }
        feeds->setModel(compositionModel_);
    }
    // ---- End of connection widget feeds ----
    // The document switches the live handlers when another composition becomes active.
    portableSettings_->setCompositionModel(compositionModel_);
    if (wasRunning) compositionControl_->start();
}

// ---- End of recording, composition and actions wiring ----

void AppCoordinator::setRecordingControl(std::unique_ptr<RecordingControl> control) {
    recordingControl_ = std::move(control);
}

// ============================================================================
// NDI source
// ============================================================================

void AppCoordinator::makeNDIModel() {
    // The NDI source needs a runtime; without one the recorder runs without it.
    if (auto runtime = ndi::NdiApi::loadRuntime()) {
        auto access = std::make_shared<DeviceMediaAccess>();
        ndiModel_ = NDIModel::make(std::move(runtime), NDIQueues::live(), [access] {
            return access->authorizationStatus(MediaAccess::Media::video) == MediaAccess::authorized &&
                   access->authorizationStatus(MediaAccess::Media::audio) == MediaAccess::authorized;
        });
    }
    if (!ndiModel_) Log::ndiUnableToInitialize();
}

// ============================================================================
// Capture-card source
// ============================================================================

namespace {
std::shared_ptr<decklink::DeckLinkApi>& deckLinkApiForNewCoordinators() {
    static std::shared_ptr<decklink::DeckLinkApi> api;
    return api;
}
} // namespace

namespace {
// The sources' devices name their sizes as the compositions do.
QString resolutionDisplayName(VideoDimensions size) { return Resolution::displayName(size.width, size.height); }
} // namespace

void AppCoordinator::useDeckLinkApi(std::shared_ptr<decklink::DeckLinkApi> api) {
    deckLinkApiForNewCoordinators() = std::move(api);
}

void AppCoordinator::wireDeckLinkSource() {
    auto access = std::make_shared<DeviceMediaAccess>();
    DeckLinkModel::Environment environment;
    environment.api = deckLinkApiForNewCoordinators() ? deckLinkApiForNewCoordinators() : decklink::DeckLinkApi::platform();
    environment.captureQueue = videoCaptureQueue();
    environment.timecodeQueue = SerialQueue::named(QueueLabels::timecodeAudio);
    environment.accessAuthorized = [access] {
        return access->authorizationStatus(MediaAccess::Media::video) == MediaAccess::authorized &&
               access->authorizationStatus(MediaAccess::Media::audio) == MediaAccess::authorized;
    };
    environment.postToMain = [](std::function<void()> work) { postToMain(std::move(work)); };
    environment.resolutionName = resolutionDisplayName;
    deckLinkModel_ = DeckLinkModel::make(std::move(environment));
    deckLinkSourceEngine_ = std::make_shared<DeckLinkSourceEngine>(*recordingModel_);
    deckLinkModel_->setRecordingModel(deckLinkSourceEngine_);
    recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::blackmagic, deckLinkModel_.get());
}

// ============================================================================
// Camera and microphone source
// ============================================================================

void AppCoordinator::wireCaptureSource() {
    if (!recordingModel_) return;
    AVFModel::Environment environment;
    environment.catalog = captureCatalog_;
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = std::make_shared<SoundServerDeviceRates>();
    environment.captureQueue = videoCaptureQueue();
    environment.resolutionName = resolutionDisplayName;
    avfModel_ = AVFModel::make(std::move(environment));
    captureSourceEngine_ = std::make_shared<CaptureSourceEngine>(*recordingModel_);
    captureSourceEngine_->setSource(avfModel_);
    avfModel_->setRecordingModel(captureSourceEngine_);
    recordingModel_->addCaptureSource(avfModel_.get());
    if (ndiModel_) {
        ndiSourceEngine_ = std::make_shared<CaptureSourceEngine>(*recordingModel_);
        ndiModel_->setRecordingModel(ndiSourceEngine_);
    }
    // ---- Device and format application: the frameworks the recording model applies devices through ----
    recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, avfModel_.get());
    recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::ndi, ndiModel_.get());
    wireDeckLinkSource();
    // ---- End of device and format application ----
    // Capture runs while the recording side of the application does.
    connect(this, &AppCoordinator::statusChanged, this, &AppCoordinator::followRecordingForCapture);
}

void AppCoordinator::followRecordingForCapture() {
    if (!avfModel_) return;
    const bool wanted = isModelRunning(ModelsRunning::recording);
    if (wanted == captureSourceRunning_) return;
    captureSourceRunning_ = wanted;
    if (wanted) {
        avfModel_->start();
        if (ndiModel_) ndiModel_->start();
        if (deckLinkModel_) deckLinkModel_->start();
        return;
    }
    if (deckLinkModel_) {
        deckLinkModel_->stop();
        deckLinkModel_->deselectVideoDevice();
        deckLinkModel_->stopAudioCapture();
    }
    if (ndiModel_) {
        ndiModel_->stop();
        ndiModel_->stopVideoReceiver();
        ndiModel_->stopAudioReceiver();
    }
    avfModel_->stop();
    avfModel_->deselectVideoDevice();
    avfModel_->deselectAudioDevice();
    avfModel_->forwardToCamera();
}

} // namespace kestrin
