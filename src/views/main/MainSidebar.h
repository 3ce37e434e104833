#pragma once

#include "views/main/ConnectionStatusObserver.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kestrin {

class ConnectionsStatus;
class DeviceSettings;
class FileInformation;
class MainSidebarSection;
class PortableSettings;
class SceneViewModel;

// The left column of the main window: the capture section, the audio
// meters, the connections and the actions sources (each present while one
// of its elements is enabled, collapsible, its expansion kept in the scene
// model), and at the foot the unsaved-changes note. Arranges and hides
// sections only; the rows are other views. Main thread; keeps no model data.
class MainViewSidebar : public QWidget {
    Q_OBJECT
public:
    MainViewSidebar(PortableSettings& settings, SceneViewModel& sceneModel, DeviceSettings& deviceSettings,
                    QWidget* parent = nullptr);

    // The capture device summary and the audio meters, made by their own
    // views; the sidebar owns them once placed.
    void setCaptureSummary(QWidget* summary);
    void setAudioMeters(QWidget* meters);

    MainSidebarSection* captureSection() const { return capture_; }
    MainSidebarSection* connectionsSection() const { return connections_; }
    MainSidebarSection* actionsConnectionsSection() const { return actions_; }
    ConnectionsStatus* connectionsStatus() const { return connectionsStatus_; }
    ConnectionsStatus* actionsConnectionsStatus() const { return actionsStatus_; }
    FileInformation* fileInformation() const { return fileInformation_; }

Q_SIGNALS:
    // A row asked for its settings: the scene model already shows that entry;
    // open (or raise) the window "settings".
    void settingsWindowRequested();

private:
    void redrawSections();

    QPointer<PortableSettings> settings_;
    QPointer<SceneViewModel> sceneModel_;
    QPointer<DeviceSettings> deviceSettings_;
    ConnectionStatusObserver connectionsObserver_;
    ConnectionStatusObserver actionsObserver_;
    MainSidebarSection* capture_;
    QWidget* audioSlot_;
    MainSidebarSection* connections_;
    MainSidebarSection* actions_;
    ConnectionsStatus* connectionsStatus_;
    ConnectionsStatus* actionsStatus_;
    FileInformation* fileInformation_;
};

} // namespace kestrin
