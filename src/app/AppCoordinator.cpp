#include "app/AppCoordinator.h"

#include "BuildInfo.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "foundation/Log.h"
#include "models/device/PermissionsModel.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/connections/midi/MIDIActionsInputs.h"
#include "models/network/connections/midi/MIDIServiceLive.h"

#include <QDebug>

#include <atomic>

namespace kestrin {

AppCoordinator::BuildChannel AppCoordinator::BuildChannel::from(const QString& channel, int betaNumber) {
    if (channel == QLatin1String("beta")) {
        return beta(betaNumber);
    }
    if (channel != QLatin1String("release")) {
        qWarning().noquote() << "Unknown build channel" << channel << "; treated as release";
    }
    return release();
}

std::optional<QString> AppCoordinator::buildDateFrom(const char* buildDate) {
    if (!buildDate || *buildDate == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(buildDate);
}

AppCoordinator::AppCoordinator(QObject* parent)
    : QObject(parent),
      buildChannel_(BuildChannel::from(QString::fromUtf8(buildinfo::buildChannel), buildinfo::betaNumber)),
      buildDateString_(buildDateFrom(buildinfo::buildDate)),
      // Before any other model: models post events from their first moment.
      eventStore_(std::make_unique<EventStore>()) {
    EventStore::install(eventStore_.get());
    deviceManager_ = std::make_unique<DeviceManager>();
    oscActionsProcessor_ = std::make_shared<OSCActionsProcessor>();
    midiActionsProcessor_ = std::make_shared<MIDIActionsProcessor>();
    timecodeActionsProcessor_ = std::make_shared<TimecodeActionsProcessor>();
    // Until the document is read from disk, a new computer's document.
    portableSettings_ = PortableSettings::makeDefault();
    networkModel_ = std::make_unique<NetworkModel>();
    networkModel_->setDocument(portableSettings_.get());
    networkModel_->provide(oscActionsProcessor_);
    networkModel_->provide(midiActionsProcessor_);
    networkModel_->provide(timecodeActionsProcessor_);
    {
        // What the MIDI connections hand to the actions.
        auto inputs = std::make_shared<MIDIActionsInputs>();
        inputs->showControl = [sink = midiActionsProcessor_->sink()](const MIDIShowControl& received) {
            MIDIActionsMSCMessage message{received.deviceId, received.command, std::nullopt};
            if (midi::readCueNumber(received, message.cueNumber)) sink(std::move(message));
        };
        inputs->timecode = timecodeActionsProcessor_->timecodeSink();
        networkModel_->provide(std::move(inputs));
    }
    {
        // The ALSA sequencer; without one the service logs that it cannot start.
        auto environment = networkModel_->environment();
        if (!environment.midiService) environment.midiService = MIDIServiceLive::make(RtMidiBackend::Api::alsa);
        networkModel_->setEnvironment(std::move(environment));
    }
    connect(networkModel_.get(), &NetworkModel::runningChanged, this, &AppCoordinator::networkRunningChanged);
    portableSettings_->setNetworkModel(networkModel_.get());
    setRecordingModel(std::make_unique<RecordingModel>());
    setPermissionsModel(std::make_unique<PermissionsModel>());
}

AppCoordinator::~AppCoordinator() {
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
    recordingModel_ = std::move(model);
    if (recordingModel_) recordingModel_->setDeviceSettings(deviceSettings_);
}

void AppCoordinator::setActionsTargets(ActionsTargets targets) {
    oscActionsProcessor_->setTargets(targets);
    midiActionsProcessor_->setTargets(targets);
    timecodeActionsProcessor_->setTargets(std::move(targets));
}

void AppCoordinator::setModelRunning(ModelsRunning model, bool running) {
    const unsigned next = running ? (status_ | unsigned(model)) : (status_ & ~unsigned(model));
    if (next == status_) return;
    status_ = next;
    Q_EMIT statusChanged();
}

void AppCoordinator::setPermissionsModel(std::unique_ptr<PermissionsModel> model) {
    permissionsModel_ = std::move(model);
    if (permissionsModel_) {
        connect(permissionsModel_.get(), &PermissionsModel::startRequested, this, [this] { start(false); });
    }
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

void AppCoordinator::start(bool fromLaunchOrWake) {
    Log::systemInfo("[Lifecycle] Resuming from background");
    if (permissionsModel_) {
        permissionsModel_->refreshPermissions();
        if (permissionsModel_->needsOnboarding()) {
            Log::systemInfo("Waiting for camera and microphone permission before starting");
            return;
        }
    }
    if (isModelRunning(ModelsRunning::network)) return;
    networkModel_->scheduleStart(fromLaunchOrWake && deviceSettings_ && deviceSettings_->delayNetwork());
}

void AppCoordinator::stop() { networkModel_->stop(false); }

} // namespace kestrin
