/*
 * Builds the column from top to bottom and wires it so that expansion makes a round trip. A header
 * click only writes a flag to the scene model, and the model's change signal then leads to
 * redrawSections, which moves the arrow and the content. The two observers, one for each family,
 * feed the same method, so visibility and expansion are set in one place. A row's settings request
 * goes through the scene model first and then out as a signal to whoever owns the window.
 */
#include "views/main/MainSidebar.h"

#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/ConnectionsStatus.h"
#include "views/main/MainSidebarSection.h"
#include "views/main/MainSidebarStatusIcon.h"
#include "views/widgets/common/FileInformation.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

using Family = ConnectionStatusItem::Family;

MainViewSidebar::MainViewSidebar(PortableSettings& settings, SceneViewModel& sceneModel, DeviceSettings& deviceSettings,
                                 QWidget* parent)
    : QWidget(parent), settings_(&settings), sceneModel_(&sceneModel), deviceSettings_(&deviceSettings),
      connectionsObserver_(settings, Family::connection), actionsObserver_(settings, Family::actions) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);

    auto* captureIcon = new QLabel;
    captureIcon->setPixmap(
        ConnectionStatusStyle::symbol(AppSymbol::recordingCapture, ConnectionStatusStyle::secondary(), QSize(16, 16)));
    // Not collapsible, so it gets no arrow and setExpanded cannot fold it. The icon is made
    // without a parent because the section adopts it.
    capture_ = new MainSidebarSection(localized("MAIN_VIEW_SIDEBAR_CAPTURE_SECTION_TITLE"), captureIcon, false, this);
    column->addWidget(capture_);

    // An empty holder keeps the meters' place between capture and connections, so setAudioMeters
    // can come later, or not at all, without disturbing the order.
    audioSlot_ = new QWidget(this);
    auto* audioLayout = new QVBoxLayout(audioSlot_);
    audioLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(audioSlot_);

    connections_ = new MainSidebarSection(localized("MAIN_VIEW_SIDEBAR_CONNECTIONS_SECTION_TITLE"),
                                          new ConnectionsStatusIcon(settings, Family::connection), true, this);
    connectionsStatus_ = new ConnectionsStatus(settings, Family::connection);
    connections_->setContent(connectionsStatus_);
    column->addWidget(connections_);

    actions_ = new MainSidebarSection(localized("MAIN_VIEW_SIDEBAR_ACTIONS_SOURCES_SECTION_TITLE"),
                                      new ConnectionsStatusIcon(settings, Family::actions), true, this);
    actionsStatus_ = new ConnectionsStatus(settings, Family::actions);
    actions_->setContent(actionsStatus_);
    column->addWidget(actions_);

    // Takes up the spare height, which keeps the sections at the top and the file information at
    // the foot.
    column->addStretch(1);

    fileInformation_ = new FileInformation(deviceSettings, this);
    column->addWidget(fileInformation_);

    // Expansion lives in the scene model: the header asks, the model answers.
    connect(connections_, &MainSidebarSection::expansionRequested, this, [this](bool expanded) {
        if (sceneModel_) sceneModel_->setIsMainViewSidebarConnectionsSectionExpanded(expanded);
    });
    connect(actions_, &MainSidebarSection::expansionRequested, this, [this](bool expanded) {
        if (sceneModel_) sceneModel_->setIsMainViewSidebarActionsConnectionsSectionExpanded(expanded);
    });
    connect(&sceneModel, &SceneViewModel::isMainViewSidebarConnectionsSectionExpandedChanged, this,
            &MainViewSidebar::redrawSections);
    connect(&sceneModel, &SceneViewModel::isMainViewSidebarActionsConnectionsSectionExpandedChanged, this,
            &MainViewSidebar::redrawSections);
    connect(&connectionsObserver_, &ConnectionStatusObserver::changed, this, &MainViewSidebar::redrawSections);
    connect(&actionsObserver_, &ConnectionStatusObserver::changed, this, &MainViewSidebar::redrawSections);

    connect(connectionsStatus_, &ConnectionsStatus::settingsRequested, this, [this](const QUuid& id) {
        // The entry is chosen before the signal goes out, because a directly connected slot runs
        // inside the emit and may open the window there.
        if (sceneModel_) sceneModel_->showSettingsConnectionsItem(SettingsConnectionsItem::connection(id));
        Q_EMIT settingsWindowRequested();
    });
    connect(actionsStatus_, &ConnectionsStatus::settingsRequested, this, [this](const QUuid& id) {
        if (sceneModel_) sceneModel_->showSettingsActionsItem(SettingsActionsItem::connection(id));
        Q_EMIT settingsWindowRequested();
    });

    // The signals above report changes only, so the starting visibility and expansion are read
    // here once.
    redrawSections();
}

void MainViewSidebar::setCaptureSummary(QWidget* summary) { capture_->setContent(summary); }

void MainViewSidebar::setAudioMeters(QWidget* meters) {
    auto* layout = audioSlot_->layout();
    // takeAt detaches the layout item but leaves its widget alive, so both are deleted, the widget
    // first while the item can still name it. The old meters go at once, so the argument must be a
    // new widget or null; null leaves the slot empty.
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (meters) layout->addWidget(meters);
}

void MainViewSidebar::redrawSections() {
    // Hiding a section leaves its expansion flag alone, so one folded before its last element was
    // disabled comes back folded.
    connections_->setVisible(connectionsObserver_.anyEnabled());
    actions_->setVisible(actionsObserver_.anyEnabled());
    if (!sceneModel_) return;
    connections_->setExpanded(sceneModel_->isMainViewSidebarConnectionsSectionExpanded());
    actions_->setExpanded(sceneModel_->isMainViewSidebarActionsConnectionsSectionExpanded());
}

} // namespace kestrin
