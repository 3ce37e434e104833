// The updater and the mailing-list sign-up: what they read of the
// application, and the update choices of the device settings pushed into the
// updater.
#include "app/AppCoordinator.h"

#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/device/UpdaterSettings.h"
#include "models/settings/UpdaterModel.h"
#include "platform/MailingList.h"

namespace kestrin {

void AppCoordinator::setUpdaterModel(std::unique_ptr<UpdaterModel> model) {
    updaterModel_ = std::move(model);
    if (!updaterModel_) return;
    UpdaterModel::App app;
    app.isRecording = [this] { return isRecording(); };
    app.needsOnboarding = [this] { return permissionsModel_ && permissionsModel_->needsOnboarding(); };
    app.channel = [this]() -> std::optional<UpdaterSettings::Channel> {
        if (!deviceSettings_) return std::nullopt;
        return deviceSettings_->updater().channel();
    };
    app.displayVersion = [this] { return displayVersion(); };
    updaterModel_->setApp(std::move(app));
    if (auto* controller = updaterModel_->controller()) {
        // The service's own switch, turned from its update window, reaches
        // the stored choice.
        connect(controller, &UpdateController::automaticallyDownloadsUpdatesChanged, this, [this](bool downloads) {
            if (deviceSettings_) deviceSettings_->updater().followAutomaticDownloads(downloads);
        });
    }
    updaterModel_->start();
}

void AppCoordinator::applyUpdaterSettings() {
    if (updaterModel_ && deviceSettings_) updaterModel_->apply(deviceSettings_->updater());
}

void AppCoordinator::subscribeToMailingList(const QString& email) {
    if (mailingList_) mailingList_->subscribe(email);
}

} // namespace kestrin
