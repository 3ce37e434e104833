#include "families/qlab/views/QLabDiscoveryViews.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabFoundWorkspace.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabTexts.h"
#include "families/qlab/model/QLabVersion.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <QLabel>
#include <QPushButton>

namespace kestrin {

namespace {
// The versions are QLab's own thresholds, written as QLab writes them.
const QString requiredSuffix = QStringLiteral(" (v5.3.0+ required)");
const QString recommendedSuffix = QStringLiteral(" (v5.4.0+ recommended for improved performance)");

QString versionDescription(const QLabVersion& version) {
    return QStringLiteral("v") + QString::fromStdString(version.description());
}

std::shared_ptr<QLabService> serviceOf(PortableSettings& document) {
    auto* network = document.networkModel();
    return network ? network->service<QLabService>() : nullptr;
}
} // namespace

// ---- The add menu ----

QLabWorkspacesMenuItem::QLabWorkspacesMenuItem(const QLabWorkspace& workspace, bool canAdd, QObject* parent)
    : QAction(FoundDevicesMenu::plainMenuText(title(workspace.name(), workspace.version())), parent),
      workspaceId_(workspace.id()) {
    setObjectName(QStringLiteral("qLabWorkspacesMenuItem"));
    setEnabled(canAdd && workspace.version().isSupported());
}

QString QLabWorkspacesMenuItem::title(const QString& name, const QLabVersion& version) {
    QString text = name + QStringLiteral(" ") + versionDescription(version);
    if (!version.isSupported()) text += requiredSuffix;
    return text;
}

std::vector<QLabWorkspacesMenuItem*> QLabWorkspacesMenu::items(const QLabServer& server, bool canAdd) {
    std::vector<QLabWorkspacesMenuItem*> items;
    for (const auto& workspace : server.workspaces()) items.push_back(new QLabWorkspacesMenuItem(*workspace, canAdd));
    return items;
}

QLabServersMenu::QLabServersMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent,
                                 std::shared_ptr<QLabService> service)
    : FoundDevicesMenu(ConnectionKind::qLab, scene, document, parent), given_(std::move(service)) {
    setObjectName(QStringLiteral("qLabServersMenu"));
    connect(this, &QMenu::aboutToShow, this, &QLabServersMenu::bind);
    connect(&document, &PortableSettings::connectionsChanged, this, &QLabServersMenu::build);
    bind();
}

void QLabServersMenu::bind() {
    const auto service = given_ ? given_ : serviceOf(document());
    if (service != service_.lock()) {
        if (const auto old = service_.lock()) disconnect(old.get(), nullptr, this, nullptr);
        service_ = service;
        if (service) {
            connect(service.get(), &QLabService::serversChanged, this, &QLabServersMenu::build);
            connect(service.get(), &QLabService::discoveredWorkspacesCountChanged, this, &QLabServersMenu::build);
        }
    }
    build();
}

void QLabServersMenu::build() {
    const auto service = service_.lock();
    const std::int64_t count = service ? service->discoveredWorkspacesCount() : 0;
    setTitle(Texts::connectionQlabDiscoveredButtonTitle(count).resolved());
    clear();
    if (count == 0) {
        addNone(localized("CONNECTION_QLAB_DISCOVERED_NONE"), "qLabServersNone");
        return;
    }
    const bool canAdd = document().canAddConnection(ConnectionKind::qLab);
    for (const auto& server : service->discoveredServers()) {
        addFoundSection(server->name());
        for (auto* item : QLabWorkspacesMenu::items(*server, canAdd)) {
            addFound(item);
            const QLabWorkspaceGlobalID id = item->workspaceId();
            connect(item, &QAction::triggered, this, [this, id] { add(id); });
        }
    }
}

std::optional<QUuid> QLabServersMenu::add(const QLabWorkspaceGlobalID& workspaceId) {
    const auto service = service_.lock();
    if (!service) return std::nullopt;
    const auto workspace = service->workspace(workspaceId);
    // Gone from the network meanwhile, or too old to follow.
    if (!workspace || !workspace->version().isSupported()) return std::nullopt;
    const auto id = document().makeConnection(QLabFoundWorkspace(*workspace));
    if (!id) return std::nullopt;
    added(*id);
    return id;
}

// ---- Under a QLab connection's form ----

QLabWorkspacesListItem::QLabWorkspacesListItem(const std::shared_ptr<QLabWorkspace>& workspace,
                                               const QLabServer* server, QLabConnection* connection, QWidget* parent)
    : FoundDeviceRow(workspace->name(), localized("CONNECTION_QLAB_DISCOVERED_USE_BUTTON_TITLE"),
                     {server ? server->name() : QString(), versionText(workspace->version())}, parent),
      workspace_(workspace), connection_(connection) {
    setObjectName(QStringLiteral("qLabWorkspacesListItem"));
    useButton()->setObjectName(QStringLiteral("qLabWorkspaceUseButton"));
    useButton()->setEnabled(workspace->version().isSupported());
    connect(this, &FoundDeviceRow::used, this, [this] {
        const auto found = workspace_.lock();
        // Without a connection the button does nothing.
        if (connection_ && found) connection_->apply(*found);
    });
}

QString QLabWorkspacesListItem::versionText(const QLabVersion& version) {
    QString text = versionDescription(version);
    if (!version.isSupported()) text += requiredSuffix;
    else if (!version.isRecommended()) text += recommendedSuffix;
    return text;
}

std::vector<QLabWorkspacesListItem*> QLabWorkspacesList::rows(const QLabServer& server, QLabConnection* connection) {
    std::vector<QLabWorkspacesListItem*> rows;
    for (const auto& workspace : server.workspaces())
        rows.push_back(new QLabWorkspacesListItem(workspace, &server, connection));
    return rows;
}

QLabServersList::QLabServersList(std::shared_ptr<QLabService> service, QLabConnection* connection, QWidget* parent)
    : FoundDevicesSection(localized("CONNECTION_QLAB_DISCOVERED_SECTION_TITLE"), parent), service_(service),
      connection_(connection) {
    setObjectName(QStringLiteral("qLabServersList"));
    titleLabel()->setObjectName(QStringLiteral("qLabServersListTitle"));
    if (service) {
        connect(service.get(), &QLabService::serversChanged, this, &QLabServersList::build);
        connect(service.get(), &QLabService::discoveredWorkspacesCountChanged, this, &QLabServersList::build);
    }
    build();
}

void QLabServersList::build() {
    const auto service = service_.lock();
    if (!service || service->discoveredWorkspacesCount() == 0) {
        showNone(localized("CONNECTION_QLAB_DISCOVERED_NONE"))->setObjectName(QStringLiteral("qLabServersListNone"));
        return;
    }
    clearRows();
    for (const auto& server : service->discoveredServers())
        for (auto* row : QLabWorkspacesList::rows(*server, connection_.data())) addRow(row);
}

} // namespace kestrin
