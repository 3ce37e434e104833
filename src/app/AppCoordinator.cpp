#include "app/AppCoordinator.h"

#include "BuildInfo.h"
#include "app/AppLog.h"
#include "app/ApplicationActionsControl.h"
#include "app/DocumentActionsControl.h"
#include "app/CompositionModelControl.h"
#include "app/ModelControl.h"
#include "app/RecordingActionsControl.h"
#include "app/RecordingModelControl.h"
#include "app/RecordingSettingsApplier.h"
#include "app/RecordingSettingsDocumentAdapter.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/connections/eos/EosConnectionServices.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include <brellow/CaptureSession.h>
#include "models/capture/AVFModel.h"
#include "models/network/services/SACNOutputService.h"
#include "models/capture/V4L2CameraControls.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceLog.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/composition/CompositionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/eos/EosDiscoveryServiceLive.h"
#include "models/network/connections/midi/MIDIActionsInputs.h"
#include "models/network/connections/midi/MIDIServiceLive.h"
#include "models/recording/CaptureSourceEngine.h"
#include "app/CoordinatorRecordingStartSources.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/ActionsSettingsTarget.h"
#include "models/settings/PortableSettings.h"
#include "platform/Logind.h"
#include "platform/MediaAccess.h"
#include "platform/NdiApi.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>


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

const char* const displaySleepReason = "Recording in progress";
const char* const activityReason = "Listening for entertainment messages.";
const char* const applicationName = "Kestrin";

} // namespace

// ============================================================================
// Build information
// ============================================================================

AppCoordinator::BuildChannel AppCoordinator::BuildChannel::from(const QString& channel, std::int64_t number) {
    const QString name = channel.toLower();
    if (name == QLatin1String("beta")) return beta(number);
    if (name == QLatin1String("release")) return release(number);
    return release();
}

AppCoordinator::BuildChannel AppCoordinator::BuildChannel::read(const std::optional<QString>& channelText) {
    if (!channelText) return release();
    const QStringList components = channelText->split('.');
    const std::int64_t number = components.size() >= 2 ? parseBuildInteger(components[1]).value_or(0) : 0;
    return from(components[0], number);
}

std::optional<QString> AppCoordinator::buildDateFrom(const char* buildDate) {
    if (!buildDate || *buildDate == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(buildDate);
}

std::optional<QDateTime> AppCoordinator::parseBuildDate(const QString& text) {
    // Qt alone would take a date without a time; the internet form needs both
    // and a zone.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

QString AppCoordinator::displayVersion(const QString& marketingVersion, const BuildChannel& channel) {
    if (channel.kind == BuildChannel::Kind::release) return marketingVersion;
    return marketingVersion + QStringLiteral(" Beta ") + QString::number(channel.number);
}

QString AppCoordinator::displayVersion() const {
    return displayVersion(BundleInfo::running().shortVersion.value_or(QString()), buildChannel_);
}

std::optional<QString> AppCoordinator::releaseName(const BundleInfo& info, const BuildChannel& channel) {
    if (!info.bundleVersion || !parseBuildInteger(*info.bundleVersion)) return std::nullopt;
    const QString marker = channel.kind == BuildChannel::Kind::release ? QStringLiteral("-release.")
                                                                        : QStringLiteral("-beta.");
    return info.shortVersion.value_or(QString()) + marker + QString::number(channel.number);
}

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
    networkModel_ = std::make_unique<NetworkModel>();
    networkModel_->setDocument(portableSettings_.get());
    networkModel_->provide(oscActionsProcessor_);
    networkModel_->provide(midiActionsProcessor_);
    networkModel_->provide(timecodeActionsProcessor_);
    {
        // What the MIDI connections hand to the actions.
        auto inputs = std::make_shared<MIDIActionsInputs>();
        inputs->showControl = [sink = midiActionsProcessor_->sink()](const MIDIShowControl& received) {
            sink(received);
        };
        inputs->timecode = timecodeActionsProcessor_->timecodeSink();
        networkModel_->provide(std::move(inputs));
    }
    {
        // ---- Eos connections: OSC commands and cue photos ----
        auto eos = std::make_shared<EosConnectionServices>();
        eos->oscActions = oscActionsProcessor_->sink();
        QPointer<AppCoordinator> self(this);
        eos->cuePhotoShow = [self]() {
            CuePhotoNameSource show;
            if (!self || !self->portableSettings_) return show;
            const auto& recording = self->portableSettings_->recording();
            show.showName = recording.showName;
            show.showNumberText = recording.showNumberText();
            return show;
        };
        eos->takeCuePhoto = [self](const EosConnection::CuePhotoRequest& request) {
            // The recording model reports the outcome itself.
            if (self && self->recordingModel_)
                (void)self->recordingModel_->takeCuePhoto(request.fileName, request.tags, request.description);
        };
        networkModel_->provide(std::move(eos));
        // ---- End of Eos connections ----
    }
    {
        // The ALSA sequencer; without one the service logs that it cannot start.
        networkModel_->provide<MIDIService>(MIDIServiceLive::make(RtMidiBackend::Api::alsa));
    }
    // ---- Eos console discovery ----
    {
        // Requests pause while a recording runs and go out once a minute
        // unless the settings window, where consoles are picked, is in front.
        // Readers of the console list take the service from the network model.
        auto discovery = EosDiscoveryServiceLive::make();
        QPointer<AppCoordinator> self(this);
        discovery->setConditions({[self] { return !self || self->isRecording(); },
                                  [self] { return self && self->activeDisplay_ == Display::settings; }});
        networkModel_->provide(discovery);
    }
    // ---- End of Eos console discovery ----
    // ---- sACN status output ----
    makeSACNOutputFactory();
    // ---- End of sACN status output ----
    connect(networkModel_.get(), &NetworkModel::runningChanged, this, &AppCoordinator::networkRunningChanged);
    portableSettings_->setNetworkModel(networkModel_.get());
    connect(portableSettings_.get(), &PortableSettings::preventSleepAlwaysChanged, this,
            &AppCoordinator::updateDisplaySleepAssertion);
    actionsSettingsTarget_ =
        std::make_unique<ProcessorsActionsTarget>(oscActionsProcessor_, midiActionsProcessor_, timecodeActionsProcessor_);
    portableSettings_->setActionsSettingsTarget(actionsSettingsTarget_.get());
    // A map that learns takes its data from the next message the processor gets.
    midiActionsProcessor_->setCaptureHandler([document = QPointer<PortableSettings>(portableSettings_.get())](
                                                 const MIDIShowControl& message) {
        if (document) document->applyCapturedMSC(message);
    });
    // ---- Recording, composition and actions wiring ----
    systemActions_ = std::make_shared<ApplicationActionsControl>(*this);
    actionsTargets_.system = systemActions_;
    documentActions_ = std::make_shared<DocumentActionsControl>(*portableSettings_);
    actionsTargets_.document = documentActions_;
    {
        // An edited connection has the live widgets bound to it look it up again.
        QPointer<AppCoordinator> self(this);
        portableSettings_->setReconfigureWidgetsHandler([self](const QUuid& connectionId) {
            if (self && self->compositionModel_) self->compositionModel_->refreshConnection(connectionId);
        });
    }
    recordingDocument_ = std::make_unique<RecordingSettingsDocumentAdapter>(*portableSettings_, *this);
    setRecordingModel(std::make_unique<RecordingModel>(recordingModelConfig()));
    // ---- End of recording, composition and actions wiring ----
    setPermissionsModel(std::make_unique<PermissionsModel>());
    // The NDI source needs a runtime; without one the recorder runs without it.
    if (auto runtime = ndi::NdiApi::loadRuntime()) {
        auto access = std::make_shared<DeviceMediaAccess>();
        ndiModel_ = NDIModel::make(std::move(runtime), NDIQueues::live(), [access] {
            return access->authorizationStatus(MediaAccess::Media::video) == MediaAccess::authorized &&
                   access->authorizationStatus(MediaAccess::Media::audio) == MediaAccess::authorized;
        });
    }
    if (!ndiModel_) Log::ndiUnableToInitialize();
    wireCaptureSource();
    // ---- Connection limits ----
    // Marks the connections that may run; the network does not run yet, so no
    // handler is made here. Later list changes are counted once the change
    // that made them (an added handler, a removed one) is complete.
    networkModel_->applyConnectionLimits();
    connect(portableSettings_.get(), &PortableSettings::connectionsChanged, this, [this] {
        postToMain(this, [this] { networkModel_->applyConnectionLimits(); });
    });
    // ---- End of connection limits ----
}

AppCoordinator::~AppCoordinator() {
    // ---- Device and format application: no framework is reached once it is gone ----
    if (recordingModel_) {
        recordingModel_->setFrameworkModel(CaptureFramework::avFoundation, nullptr);
        recordingModel_->setFrameworkModel(CaptureFramework::ndi, nullptr);
    }
    // ---- End of device and format application ----
    ndiModel_.reset();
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

DeviceSettings* AppCoordinator::deviceSettings() const { return deviceSettings_.data(); }

void AppCoordinator::loadDeviceSettings() { setDeviceSettings(&DeviceSettings::shared()); }

void AppCoordinator::setDeviceSettings(DeviceSettings* settings) {
    deviceSettings_ = settings;
    portableSettings_->setDeviceSettings(settings);
    if (!settings) {
        return;
    }
    settings->setCaptureControl(recordingModel_.get());
    if (recordingModel_) recordingModel_->setDeviceSettings(settings);
    auto environment = networkModel_->environment();
    environment.componentIdentifier = [id = settings->estaCID()] { return id; };
    networkModel_->setEnvironment(std::move(environment));
}

void AppCoordinator::setRecordingModel(std::unique_ptr<RecordingModel> model) {
    if (deviceSettings_) deviceSettings_->setCaptureControl(model.get());
    // The adaptors over the old model go while it still exists.
    wireRecordingModel(model.get());
    // ---- Recording settings wiring ----
    portableSettings_->setRecordingSettingsTarget(nullptr);
    std::unique_ptr<RecordingSettingsApplier> applier = model ? std::make_unique<RecordingSettingsApplier>(*model) : nullptr;
    // ---- Device and format application: the document's chosen formats follow the devices ----
    if (applier) {
        applier->setPortableSettings(portableSettings_.get());
        model->setRecordingSettingsStore(applier.get());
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
                [this](int width, int height) {
                    const Resolution resolution(width, height);
                    if (recordingSettingsTarget_) recordingSettingsTarget_->setActiveVideoCaptureResolution(resolution);
                    portableSettings_->activateDefaultComposition(resolution, CompositionChangeReason::resolutionChange);
                });
        // ---- sACN status output ----
        wireSACNOutput();
        // ---- End of sACN status output ----
        // ---- Recording start inputs ----
        if (!recordingStartSources_) recordingStartSources_ = std::make_shared<CoordinatorRecordingStartSources>(*this);
        recordingModel_->setStartSources(recordingStartSources_);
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
    compositionModel_ = std::make_shared<CompositionModel>(recordingModel_->compositionLayerSink(),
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

void AppCoordinator::setCompositionControl(std::unique_ptr<ModelControl> control) {
    compositionControl_ = std::move(control);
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

void AppCoordinator::setPowerServices(PowerServices services) {
    if (power_.logind) disconnect(power_.logind, nullptr, this, nullptr);
    power_ = services;
    activity_.reset();
    recordingInhibitor_.reset();
    sleepDelay_.reset();
    if (!power_.logind) return;
    const QDBusConnection& bus = power_.logind->bus();
    activity_ = std::make_unique<LogindInhibitor>(bus, "idle", applicationName, activityReason, "block");
    recordingInhibitor_ =
        std::make_unique<LogindInhibitor>(bus, "sleep:idle", applicationName, displaySleepReason, "block");
    // Holds the sleep back until the models have stopped and saved.
    sleepDelay_ = std::make_unique<LogindInhibitor>(bus, "sleep", applicationName,
                                                    "Stopping and saving before sleep", "delay");
    connect(power_.logind, &Logind::prepareForSleep, this, &AppCoordinator::prepareForSleep);
    if (recording_) recordingInhibitor_->acquire();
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
// Camera and microphone source
// ============================================================================

void AppCoordinator::wireCaptureSource() {
    if (!recordingModel_) return;
    AVFModel::Environment environment;
    environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = std::make_shared<SoundServerDeviceRates>();
    environment.captureQueue = videoCaptureQueue();
    avfModel_ = AVFModel::make(std::move(environment));
    captureSourceEngine_ = std::make_shared<CaptureSourceEngine>(*recordingModel_);
    captureSourceEngine_->setSource(avfModel_);
    avfModel_->setRecordingModel(captureSourceEngine_);
    recordingModel_->addCaptureSource(avfModel_.get());
    // ---- Device and format application: the frameworks the recording model applies devices through ----
    recordingModel_->setFrameworkModel(CaptureFramework::avFoundation, avfModel_.get());
    recordingModel_->setFrameworkModel(CaptureFramework::ndi, ndiModel_.get());
    {
        QPointer<RecordingModel> model(recordingModel_.get());
        recordingModel_->setCameraControls(
            CaptureFramework::avFoundation,
            std::make_shared<V4L2CameraControls>(V4L2CameraControls::systemOpener(), [model] {
                return model ? model->videoCaptureDevice().uniqueId : QString();
            }));
    }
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
        return;
    }
    avfModel_->stop();
    avfModel_->deselectVideoDevice();
    avfModel_->deselectAudioDevice();
    avfModel_->forwardToCamera();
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
        // A camera or microphone that cannot be opened never holds back the
        // network, the widgets or the recorder: the show is still recorded
        // with what there is, and the main window says what is missing.
        permissionsModel_->refreshPermissions();
        if (permissionsModel_->needsOnboarding()) {
            Log::permissionsMissing(permissionsModel_->videoPermission() == MediaAccess::authorized,
                                    permissionsModel_->audioPermission() == MediaAccess::authorized);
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

// ============================================================================
// Alert, display and settings documents
// ============================================================================

void AppCoordinator::setAlert(std::optional<AlertType> alert) {
    if (alert_ == alert) return;
    alert_ = std::move(alert);
    Q_EMIT alertChanged();
}

void AppCoordinator::setActiveDisplay(std::optional<Display> display) {
    if (activeDisplay_ == display) return;
    activeDisplay_ = display;
    Q_EMIT activeDisplayChanged();
}

void AppCoordinator::setOpenUrl(std::optional<QUrl> url) {
    if (openUrl_ == url) return;
    openUrl_ = std::move(url);
    Q_EMIT openUrlChanged();
}

void AppCoordinator::openSettingsFileWhenReady(const QUrl& url) {
    if (status_ != allModelsRunning) return;
    setOpenUrl(url);
    postToMain(this, [this] { openSettingsFile(false); });
}

void AppCoordinator::openSettingsFile(bool force) {
    if (isRecording()) {
        setOpenUrl(std::nullopt);
        return;
    }
    if (!force && deviceSettings_ && deviceSettings_->needsSave()) {
        setAlert(AlertType::openSettings());
        return;
    }
    if (!openUrl_) {
        if (hooks_.chooseSettingsFile) hooks_.chooseSettingsFile();
        return;
    }
    const QUrl url = *openUrl_;
    setOpenUrl(std::nullopt);
    if (hooks_.importSettingsFile) hooks_.importSettingsFile(url);
}

void AppCoordinator::newSettingsFile(bool force) {
    postToMain(this, [this, force] {
        if (!force && deviceSettings_ && deviceSettings_->needsSave()) {
            setAlert(AlertType::newSettings());
            return;
        }
        // The show set-up is not replaced under a running recording.
        if (isRecording()) return;
        if (hooks_.newSettingsFile) hooks_.newSettingsFile();
    });
}

// ============================================================================
// Quit and shut-down
// ============================================================================

void AppCoordinator::setActiveServices(unsigned services) {
    const bool changed = services != activeServices_;
    activeServices_ = services;
    if (changed) Q_EMIT activeServicesChanged();
    finishPendingTermination();
}

void AppCoordinator::setServiceRunning(ServicesRunning service, bool running) {
    setActiveServices(running ? (activeServices_ | unsigned(service)) : (activeServices_ & ~unsigned(service)));
}

void AppCoordinator::setTerminationCompletion(TerminationCompletion completion) {
    if (terminationCompletion_ == completion) return;
    terminationCompletion_ = completion;
    Q_EMIT terminationCompletionChanged();
}

AppCoordinator::TerminationReply AppCoordinator::shouldTerminate() {
    if (activeServices_ == 0) return TerminationReply::terminateNow;
    if (isServiceRunning(ServicesRunning::recording)) {
        setAlert(AlertType::quit());
        return TerminationReply::cancel;
    }
    setTerminationCompletion(TerminationCompletion::quit);
    networkModel_->stop(false);
    return TerminationReply::cancel;
}

void AppCoordinator::requestTermination() {
    if (hooks_.terminate) hooks_.terminate();
}

// A running recording is finished first; the network stops after it.
void AppCoordinator::stopServicesForTermination() {
    QPointer<AppCoordinator> self(this);
    auto stopNetwork = [self] {
        if (self) self->networkModel_->stop(false);
    };
    if (recordingControl_) {
        recordingControl_->stopRecording(stopNetwork);
    } else {
        stopNetwork();
    }
}

void AppCoordinator::quit() {
    if (activeServices_ == 0) {
        if (hooks_.terminate) hooks_.terminate();
        return;
    }
    setTerminationCompletion(TerminationCompletion::quit);
    stopServicesForTermination();
}

void AppCoordinator::shutDown() {
    if (activeServices_ == 0) {
        scheduleDelayedShutDown();
        return;
    }
    setTerminationCompletion(TerminationCompletion::shutdown);
    stopServicesForTermination();
}

void AppCoordinator::requestShutDown() {
    postToMain(this, [this] { shutDown(); });
}

void AppCoordinator::finishPendingTermination() {
    if (!terminationCompletion_) return;
    switch (*terminationCompletion_) {
    case TerminationCompletion::quit:
        if (hooks_.terminate) hooks_.terminate();
        break;
    case TerminationCompletion::shutdown:
        // Never ask for a power-off while a service still runs: nothing on
        // this system would stop it in the middle of a recording.
        if (activeServices_ == 0) scheduleDelayedShutDown();
        break;
    }
}

void AppCoordinator::scheduleDelayedShutDown() {
    if (shutDownTimer_ && shutDownTimer_->isActive()) return;
    if (!shutDownTimer_) {
        shutDownTimer_ = new QTimer(this);
        shutDownTimer_->setSingleShot(true);
        shutDownTimer_->setTimerType(Qt::PreciseTimer);
        connect(shutDownTimer_, &QTimer::timeout, this, [this] {
            QPointer<AppCoordinator> self(this);
            auto answer = [self](const QString& error) {
                if (!self || error.isEmpty()) return;
                Log::shutdownFailed(error.toStdString());
                // The computer stays on: the application goes on as before,
                // and a later recording must not power it off.
                self->terminationCompletion_.reset();
                Q_EMIT self->terminationCompletionChanged();
                if (!self->networkModel_->isRunning()) self->networkModel_->scheduleStart(false);
            };
            if (hooks_.shutDownComputer) {
                hooks_.shutDownComputer(answer);
            } else if (power_.logind) {
                power_.logind->powerOff(false, answer);
            } else {
                answer(QStringLiteral("No shut-down service is available"));
            }
        });
    }
    shutDownTimer_->start(timing_.shutDownDelay);
}

// ============================================================================
// Sleep, wake and the display-sleep hold
// ============================================================================

void AppCoordinator::prepareForSleep(bool sleeping) {
    handleLifecycleNotification(sleeping ? LifecycleNotification::willSleep : LifecycleNotification::didWake);
    // The models have stopped and saved: the sleep may go on.
    if (sleeping && sleepDelay_) sleepDelay_->release();
}

void AppCoordinator::handleLifecycleNotification(LifecycleNotification notification) {
    switch (notification) {
    case LifecycleNotification::willSleep:
    case LifecycleNotification::screensDidSleep:
        Log::systemInfo("[Lifecycle] Going to sleep");
        stop(false);
        if (recordingControl_) recordingControl_->stopCapture();
        break;
    case LifecycleNotification::didWake:
    case LifecycleNotification::screensDidWake:
        Log::systemInfo("[Lifecycle] Resuming from sleep");
        // A second wake notice must not tear down a capture that already
        // runs again, possibly recording.
        if (!isModelRunning(ModelsRunning::recording) && recordingControl_) recordingControl_->replaceCamera();
        start(true);
        break;
    }
}

bool AppCoordinator::isRecording() const { return recordingModel_ && recordingModel_->stateSnapshot().recording; }

bool AppCoordinator::preventSleepAlways() const {
    if (hooks_.preventSleepAlways) return hooks_.preventSleepAlways();
    return portableSettings_ && portableSettings_->recording().preventSleepAlways;
}

bool AppCoordinator::holdsActivity() const {
    return activity_ && activity_->state() != LogindInhibitor::State::released;
}

void AppCoordinator::recordingStateChanged() {
    const bool now = isRecording();
    if (now == recording_) return;
    recording_ = now;
    if (now) {
        if (recordingInhibitor_) recordingInhibitor_->acquire();
        preventDisplaySleep(displaySleepReason);
        setServiceRunning(ServicesRunning::recording, true);
    } else {
        // Released here, and only here, whether the recording ended or its
        // start failed after the flag was raised.
        if (recordingInhibitor_) recordingInhibitor_->release();
        if (!preventSleepAlways()) allowDisplaySleep();
        // Last: it may complete a pending quit.
        setServiceRunning(ServicesRunning::recording, false);
    }
}

void AppCoordinator::preventDisplaySleep(const QString& reason) {
    if (!preventSleepAlways() && !isRecording()) return;
    // One hold at most, also while the first is still being asked for.
    if (sleepDisabled_ || displayHoldWanted_) return;
    if (!power_.screenSaver) return;
    auto wanted = std::make_shared<bool>(true);
    displayHoldWanted_ = wanted;
    QPointer<AppCoordinator> self(this);
    QPointer<ScreenSaverInhibitor> screenSaver(power_.screenSaver);
    power_.screenSaver->inhibit(reason, [self, wanted, screenSaver](std::optional<std::uint32_t> cookie) {
        if (!*wanted || !self) {
            // Let go of a hold that came after it was no longer wanted.
            if (cookie && screenSaver) screenSaver->uninhibit(*cookie);
            return;
        }
        self->displayHoldWanted_.reset();
        if (!cookie) return;
        self->assertionID_ = *cookie;
        Q_EMIT self->assertionIDChanged();
        self->sleepDisabled_ = true;
        Q_EMIT self->sleepDisabledChanged();
    });
}

void AppCoordinator::allowDisplaySleep() {
    if (!preventSleepAlways() && isRecording()) return;
    if (displayHoldWanted_) {
        *displayHoldWanted_ = false;
        displayHoldWanted_.reset();
    }
    if (!sleepDisabled_) return;
    if (power_.screenSaver) power_.screenSaver->uninhibit(assertionID_);
    sleepDisabled_ = false;
    Q_EMIT sleepDisabledChanged();
}

void AppCoordinator::updateDisplaySleepAssertion() {
    if (isRecording()) return;
    if (preventSleepAlways()) {
        preventDisplaySleep(displaySleepReason);
    } else {
        allowDisplaySleep();
    }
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
}

SACNOutputService* AppCoordinator::sACNOutputService() const {
    return networkModel_ ? dynamic_cast<SACNOutputService*>(networkModel_->sACNService()) : nullptr;
}

// Both are called on the main thread, where the network model keeps its service.
void AppCoordinator::wireSACNOutput() {
    if (!recordingModel_) return;
    recordingModel_->setRecordingStatusOutput([self = QPointer<AppCoordinator>(this)](bool recording) {
        if (auto* service = self ? self->sACNOutputService() : nullptr) service->setRecording(recording);
    });
    recordingModel_->setSnapshotFlash([self = QPointer<AppCoordinator>(this)] {
        if (auto* service = self ? self->sACNOutputService() : nullptr) service->flashSnapshotSlot();
    });
}

} // namespace kestrin
