// The coordinator's documents: the per-computer settings, the alert, the
// window in front, and opening and replacing the show's settings document.
#include "app/AppCoordinator.h"

#include "BuildInfo.h"
#include "app/AppLog.h"
#include "app/ApplicationActionsControl.h"
#include "app/CompositionModelControl.h"
#include "app/CoordinatorRecordingStartSources.h"
#include "app/DocumentActionsControl.h"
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
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/capture/AVFModel.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/V4L2CameraControls.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceLog.h"
#include "models/device/DeviceManager.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/composition/CompositionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/services/SACNOutputService.h"
#include "models/recording/CaptureSourceEngine.h"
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
#include <brellow/CaptureSession.h>

namespace kestrin {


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

} // namespace kestrin
