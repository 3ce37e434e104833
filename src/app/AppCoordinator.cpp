// The coordinator's construction and teardown and the start and stop of the
// models. What it wires is split by concern: AppCoordinatorNetwork.cpp (the
// network model and the families' wiring units), AppCoordinatorRecording.cpp
// (recording, composition, capture), AppCoordinatorDocuments.cpp (settings
// documents, alert, display) and AppCoordinatorShell.cpp (build, quit, sleep).
#include "app/AppCoordinator.h"

#include "app/AppLog.h"
#include "app/CompositionModelControl.h"
#include "app/RecordingSettingsApplier.h"
#include "app/RecordingSettingsDocumentAdapter.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/device/DeviceManager.h"
#include "models/capture/CaptureDeviceCatalog.h"
#include "models/device/CaptureDeviceAccess.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/ActionsSettingsTarget.h"
#include "models/settings/UpdaterModel.h"
#include "platform/MailingList.h"
#include "platform/Logind.h"

namespace kestrin {

// ============================================================================
// Creation and wiring
// ============================================================================

AppCoordinator::AppCoordinator(QObject* parent)
    : QObject(parent), buildChannel_(BuildChannel::read(BundleInfo::running().buildChannel)),
      buildDateString_(BundleInfo::running().buildDate),
      buildDate_(buildDateString_ ? parseBuildDate(*buildDateString_) : std::nullopt),
      // Before any other model: models post events from their first moment.
      eventStore_(std::make_unique<EventStore>()) {
    EventStore::install(eventStore_.get());
    deviceManager_ = std::make_unique<DeviceManager>();
    oscActionsProcessor_ = std::make_shared<OSCActionsProcessor>();
    midiActionsProcessor_ = std::make_shared<MIDIActionsProcessor>();
    timecodeActionsProcessor_ = std::make_shared<TimecodeActionsProcessor>();
    // The show of the support folder; a new one when there is none.
    portableSettings_ = PortableSettings::loadShared(supportRootDirectory());
    wireNetwork();
    connect(portableSettings_.get(), &PortableSettings::preventSleepAlwaysChanged, this,
            &AppCoordinator::updateDisplaySleepAssertion);
    wireActionsSettings();
    wireRecording();
    // One device list for the capture and for the access the onboarding shows.
    captureCatalog_ = std::make_shared<SystemCaptureDeviceCatalog>();
    setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<CaptureDeviceAccess>(captureCatalog_)));
    mailingList_ = std::make_unique<MailingList>();
    setUpdaterModel(std::make_unique<UpdaterModel>());
    makeNDIModel();
    wireCaptureSource();
    wireConnectionLimits();
}

AppCoordinator::~AppCoordinator() {
    // Its questions read the models below; a check in flight is dropped.
    updaterModel_.reset();
    // ---- Device and format application: no framework is reached once it is gone ----
    if (recordingModel_) {
        recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, nullptr);
        recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::ndi, nullptr);
        recordingModel_->deviceApplication().setFrameworkModel(CaptureFramework::blackmagic, nullptr);
    }
    // ---- End of device and format application ----
    ndiModel_.reset();
    ndiSourceEngine_.reset();
    deckLinkModel_.reset();
    deckLinkSourceEngine_.reset();
    avfModel_.reset();
    captureSourceEngine_.reset();
    // The widget handlers go before the document and the network they read.
    compositionControl_.reset();
    compositionModel_.reset();
    if (displayHoldWanted_) *displayHoldWanted_ = false;
    // Edits still waiting for the debounce are written before the models go.
    portableSettings_->saveNow();
    portableSettings_->setActionsSettingsTarget(nullptr);
    portableSettings_->setRecordingSettingsTarget(nullptr);
    // A format choice still waiting for its delay is not written any more.
    if (recordingModel_) recordingModel_->view().setRecordingSettingsDocument(nullptr);
    recordingDocument_.reset();
    // The handlers go before the document whose connections they serve.
    networkModel_.reset();
    portableSettings_.reset();
    permissionsModel_.reset();
    deviceManager_.reset();
    if (deviceSettings_) deviceSettings_->setCaptureControl(nullptr);
}

void AppCoordinator::setActionsTargets(ActionsTargets targets) {
    actionsTargets_ = targets;
    oscActionsProcessor_->setTargets(targets);
    midiActionsProcessor_->setTargets(targets);
    timecodeActionsProcessor_->setTargets(std::move(targets));
}

void AppCoordinator::setPermissionsModel(std::unique_ptr<PermissionsModel> model) {
    permissionsModel_ = std::move(model);
    if (permissionsModel_) {
        connect(permissionsModel_.get(), &PermissionsModel::startRequested, this, [this] { start(false); });
        // Known from the first moment, so the window never shows a device
        // missing that only has not been looked at yet.
        permissionsModel_->refreshPermissions();
    }
}

// ============================================================================
// Start and stop of the models
// ============================================================================

void AppCoordinator::setModelRunning(ModelsRunning model, bool running) {
    const unsigned before = status_;
    status_ = running ? (status_ | unsigned(model)) : (status_ & ~unsigned(model));
    Q_EMIT statusChanged();
    if (status_ == before) return;
    if (openUrl_) openSettingsFileWhenReady(*openUrl_);
}

void AppCoordinator::start(bool launching) {
    Log::systemInfo("[Lifecycle] Resuming from background");
    if (permissionsModel_) {
        // Access is missing only where a device is there and refused (a
        // computer without a camera or microphone is not held back): the
        // models wait until the onboarding has it granted.
        permissionsModel_->refreshPermissions();
        if (permissionsModel_->needsOnboarding()) {
            Log::waitingForPermissions();
            return;
        }
    }
    // One activity at a time: a start while one is held keeps it.
    if (activity_) activity_->acquire();
    if (sleepDelay_) sleepDelay_->acquire();
    if (!isModelRunning(ModelsRunning::network)) {
        networkModel_->scheduleStart(launching && deviceSettings_ && deviceSettings_->delayNetwork());
    }
    if (!isModelRunning(ModelsRunning::composition) && compositionControl_) compositionControl_->start();
    if (!isModelRunning(ModelsRunning::recording) && recordingControl_) {
        postToMain(this, [this] {
            if (recordingControl_) recordingControl_->start();
        });
    }
}

void AppCoordinator::stop(bool quitting) {
    Log::systemInfo("[Lifecycle] Preparing for background");
    // Ended and forgotten, so a second stop cannot end it twice.
    if (activity_) activity_->release();
    networkModel_->stop(false);
    if (compositionControl_) compositionControl_->stop();
    postToMain(this, [this] {
        if (recordingControl_) recordingControl_->stop();
    });
    if (!quitting) {
        portableSettings_->scheduleSave(true, std::nullopt);
        if (deviceSettings_) deviceSettings_->flush();
    }
}

} // namespace kestrin
