#pragma once

#include "app/AppCoordinator.h"

#include <QObject>
#include <QUrl>

namespace kestrin {

class FilePicker;

// The document commands of the File menu over the application's settings
// document: new, open (panel, then import), save and save as (export to the
// remembered document file or to one chosen in a panel). New and open go
// through the coordinator, which asks first about unsaved changes; this
// object carries out what the coordinator's hooks ask for. Nothing here
// replaces or writes the document while a recording is busy. Main thread.
class SettingsDocumentCommands : public QObject {
    Q_OBJECT
public:
    SettingsDocumentCommands(AppCoordinator& coordinator, FilePicker& picker, QObject* parent = nullptr);
    // The panels the commands ask with; the other windows ask with them too.
    FilePicker& picker() const { return picker_; }

    // Fills the coordinator's document hooks with this object's operations.
    void installHooks(AppCoordinator::ApplicationHooks& hooks);

    // The menu items.
    void newSettings();
    void openSettings();
    // To the remembered document file; without one, as save as.
    void saveSettingsFile();
    void saveSettingsFileAs();

    // What the coordinator's hooks run.
    void chooseSettingsFile();
    void importSettingsFile(const QUrl& url);
    void newSettingsFile();

    // Starting, running or stopping a recording.
    bool recordingBusy() const;

private:
    AppCoordinator& coordinator_;
    FilePicker& picker_;
};

} // namespace kestrin
