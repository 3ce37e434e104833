// The coordinator's documents: the per-computer settings, the alert, the
// window in front, and opening and replacing the show's settings document.
#include "app/AppCoordinator.h"

#include "app/RecordingSettingsDocumentAdapter.h"
#include "foundation/MainQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"

namespace kestrin {

DeviceSettings* AppCoordinator::deviceSettings() const { return deviceSettings_.data(); }

void AppCoordinator::loadDeviceSettings() { setDeviceSettings(&DeviceSettings::shared()); }

// The settings are not owned here. The old object is disconnected first, so that setting the same
// one twice does not leave two connections.
void AppCoordinator::setDeviceSettings(DeviceSettings* settings) {
    if (deviceSettings_) disconnect(deviceSettings_, &DeviceSettings::updaterSettingsApplied, this, nullptr);
    deviceSettings_ = settings;
    if (settings) {
        connect(settings, &DeviceSettings::updaterSettingsApplied, this, &AppCoordinator::applyUpdaterSettings);
    }
    portableSettings_->setDeviceSettings(settings);
    if (!settings) {
        return;
    }
    // Points into the recording model, or is null while there is none; the destructor clears it
    // again.
    settings->setCaptureControl(recordingModel_ ? &recordingModel_->deviceApplication() : nullptr);
    if (recordingModel_) recordingModel_->setDeviceSettings(settings);
    auto environment = networkModel_->environment();
    // The identifier is read once and captured by value, so the network never calls back into the
    // settings object. The rest of the environment is kept.
    environment.componentIdentifier = [id = settings->estaCID()] { return id; };
    networkModel_->setEnvironment(std::move(environment));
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
    // Needs all three bits: network and composition alone give 3, not 7, and return without
    // storing the URL. setModelRunning calls again on a status change, with the URL held in
    // openUrl_.
    if (status_ != allModelsRunning) return;
    setOpenUrl(url);
    postToMain(this, [this] { openSettingsFile(false); });
}

void AppCoordinator::openSettingsFile(bool force) {
    // The pending URL is dropped, so it does not open by itself once the recording ends.
    if (isRecording()) {
        setOpenUrl(std::nullopt);
        return;
    }
    // openUrl_ stays set behind the alert, so a later call with force still finds it.
    if (!force && deviceSettings_ && deviceSettings_->needsSave()) {
        setAlert(AlertType::openSettings());
        return;
    }
    if (!openUrl_) {
        if (hooks_.chooseSettingsFile) hooks_.chooseSettingsFile();
        return;
    }
    // Copied and cleared before the hook runs; left in place, the next status change would open
    // the same document again.
    const QUrl url = *openUrl_;
    setOpenUrl(std::nullopt);
    if (hooks_.importSettingsFile) hooks_.importSettingsFile(url);
}

void AppCoordinator::newSettingsFile(bool force) {
    // The checks run inside the posted call and so see the state of that moment. force skips the
    // question about unsaved settings, but not the recording check.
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

} // namespace kestrin
