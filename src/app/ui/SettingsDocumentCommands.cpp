#include "app/ui/SettingsDocumentCommands.h"

#include "foundation/ContentTypes.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/device/FilePicker.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace kestrin {

SettingsDocumentCommands::SettingsDocumentCommands(AppCoordinator& coordinator, FilePicker& picker, QObject* parent)
    : QObject(parent), coordinator_(coordinator), picker_(picker) {}

void SettingsDocumentCommands::installHooks(AppCoordinator::ApplicationHooks& hooks) {
    QPointer<SettingsDocumentCommands> self(this);
    hooks.chooseSettingsFile = [self] {
        if (self) self->chooseSettingsFile();
    };
    hooks.importSettingsFile = [self](const QUrl& url) {
        if (self) self->importSettingsFile(url);
    };
    hooks.newSettingsFile = [self] {
        if (self) self->newSettingsFile();
    };
}

bool SettingsDocumentCommands::recordingBusy() const {
    if (coordinator_.isServiceRunning(AppCoordinator::ServicesRunning::recording)) return true;
    const auto* recording = coordinator_.recordingModel();
    return recording && recording->recordButtonState() != RecordButtonState::stopped;
}

void SettingsDocumentCommands::newSettings() {
    coordinator_.newSettingsFile(false);
}

void SettingsDocumentCommands::openSettings() {
    // The menu does not wait for the open.
    postToMain(&coordinator_, [coordinator = &coordinator_] { coordinator->openSettingsFile(false); });
}

void SettingsDocumentCommands::saveSettingsFile() {
    if (recordingBusy()) return;
    const auto* device = coordinator_.deviceSettings();
    const auto folder = device ? device->portableSettingsDirectory() : std::nullopt;
    const QString name = device ? device->portableSettingsName() : QString();
    if (!folder || !folder->isLocalFile() || name.isEmpty()) {
        saveSettingsFileAs();
        return;
    }
    const auto target = std::filesystem::path(folder->toLocalFile().toStdString()) / name.toStdString();
    coordinator_.portableSettings()->exportSettingsFile(target, true);
}

void SettingsDocumentCommands::saveSettingsFileAs() {
    if (recordingBusy()) return;
    QPointer<SettingsDocumentCommands> self(this);
    // The panel opens with no name and no folder of its own choosing.
    Panels::settingsSaveFile(picker_, QString(), [self](PanelResult result) {
        const auto url = Panels::chosenURL(result);
        if (!self || !url || !url->isLocalFile()) return;
        // The recording may have started while the panel was open.
        if (self->recordingBusy()) return;
        self->coordinator_.portableSettings()->exportSettingsFile(url->toLocalFile().toStdString(), true);
    });
}

void SettingsDocumentCommands::chooseSettingsFile() {
    QPointer<SettingsDocumentCommands> self(this);
    Panels::settingsOpenFile(picker_, [self](PanelResult result) {
        const auto url = Panels::chosenURL(result);
        if (!self || !url) return;
        self->importSettingsFile(*url);
    });
}

void SettingsDocumentCommands::importSettingsFile(const QUrl& url) {
    if (recordingBusy()) return;
    // Documents are read from local files only.
    if (!url.isLocalFile()) {
        Log::fileError("[Open] refused a document that is not a local file");
        return;
    }
    const std::filesystem::path file = url.toLocalFile().toStdString();
    auto* settings = coordinator_.portableSettings();
    if (settings->importing()) return;
    // No window of its own: a failure is logged by the import.
    settings->importSettingsFileQueued(file, {}, {});
}

void SettingsDocumentCommands::newSettingsFile() {
    if (recordingBusy()) return;
    coordinator_.portableSettings()->newSettingsFile();
}

} // namespace kestrin
