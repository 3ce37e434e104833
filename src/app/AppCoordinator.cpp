#include "app/AppCoordinator.h"

#include "BuildInfo.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "models/device/Log.h"
#include "models/device/PermissionsModel.h"
#include "models/device/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "models/recording/RecordingModel.h"

#include <QDebug>

#include <atomic>

namespace kestrin {

namespace {
std::atomic<AppCoordinator*> current{nullptr};
} // namespace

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
    current.store(this, std::memory_order_release);
    deviceManager_ = std::make_unique<DeviceManager>();
    deviceManager_->setApp(this);
    // Until the document is read from disk, a new computer's document.
    portableSettings_ = PortableSettings::makeDefault();
    networkModel_ = std::make_unique<NetworkModel>();
    networkModel_->setApp(this);
    recordingModel_ = std::make_unique<RecordingModel>();
    recordingModel_->setApp(this);
    permissionsModel_ = std::make_unique<PermissionsModel>();
    permissionsModel_->setApp(this);
}

AppCoordinator::~AppCoordinator() {
    // The handlers go before the document whose connections they serve.
    networkModel_.reset();
    portableSettings_.reset();
    permissionsModel_.reset();
    deviceManager_.reset();
    AppCoordinator* self = this;
    current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void AppCoordinator::loadDeviceSettings() { setDeviceSettings(&DeviceSettings::shared()); }

void AppCoordinator::setDeviceSettings(DeviceSettings* settings) {
    deviceSettings_ = settings;
    if (!settings) {
        return;
    }
    settings->setApp(this);
    if (recordingModel_) {
        const double offset = settings->audioOffset();
        recordingModel_->modifyState([offset](RecordingModelState& state) {
            state.userAudioOffset = offset == 0 ? std::nullopt : std::optional<double>(offset);
        });
    }
}

void AppCoordinator::setRecordingModel(std::unique_ptr<RecordingModel> model) {
    recordingModel_ = std::move(model);
    if (recordingModel_) {
        recordingModel_->setApp(this);
    }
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
        permissionsModel_->setApp(this);
    }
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

AppCoordinator* currentCoordinator() noexcept { return current.load(std::memory_order_acquire); }

void postEvent(AppEventSeverity severity, AppEventCategory category, LocalizedStringResource message) {
    if (!currentCoordinator()) {
        return;
    }
    // The date is the moment of posting; the store is looked up again on the
    // main thread, so a coordinator that goes away meanwhile is never touched
    // from this thread.
    postToMain([event = AppEvent::make(severity, category, std::move(message))]() mutable {
        if (auto* coordinator = currentCoordinator()) {
            coordinator->eventStore()->insertEvent(std::move(event));
        }
    });
}

} // namespace kestrin
