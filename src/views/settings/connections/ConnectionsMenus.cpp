#include "views/settings/connections/ConnectionsMenus.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionCategory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/KindImageMenu.h"
#include "views/settings/connections/FoundDevicesViews.h"

#include <algorithm>

namespace kestrin {

namespace {
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

void select(SceneViewModel& scene, const QUuid& id) {
    scene.setSettingsConnectionsItems({SettingsConnectionsItem::connection(id)});
}
} // namespace

// ---- Add menu ----

AddConnectionMenu::AddConnectionMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QMenu(parent), scene_(scene), document_(document) {
    showKindImagesAtFullSize(*this);
    setObjectName("addConnectionMenu");
    setTitle(text("ADD_CONNECTION_BUTTON_TITLE"));
    build();
    // The limits follow the list, also while the menu is open.
    connect(&document_, &PortableSettings::connectionsChanged, this, &AddConnectionMenu::updateEnabled);
    connect(this, &QMenu::aboutToShow, this, &AddConnectionMenu::updateEnabled);
}

void AddConnectionMenu::build() {
    const auto registered = ConnectionTypeRegistry::registeredKinds();
    const QColor tint = palette().color(QPalette::WindowText);
    for (const ConnectionCategory category : allConnectionCategories()) {
        std::vector<ConnectionKind> offered;
        for (const ConnectionKind kind : kinds(category))
            if (std::find(registered.begin(), registered.end(), kind) != registered.end()) offered.push_back(kind);
        // A category none of whose families this build holds has nothing to offer.
        if (offered.empty()) continue;
        addSection(kestrin::title(category).resolved());
        for (const ConnectionKind kind : offered) {
            QAction* item = addAction(connectionKindMenuIcon(kind, tint), kestrin::title(kind).resolved());
            item->setObjectName(QStringLiteral("addConnection_%1").arg(QString::fromUtf8(caseName(kind).data(),
                                                                                      caseName(kind).size())));
            item->setData(rawValue(kind));
            connect(item, &QAction::triggered, this, [this, kind] { add(kind); });
        }
    }
    updateEnabled();
}

void AddConnectionMenu::updateEnabled() {
    for (QAction* item : actions()) {
        if (item->isSeparator() || !item->data().isValid()) continue;
        if (const auto kind = connectionKindFromRawValue(item->data().toInt()))
            item->setEnabled(document_.canAddConnection(*kind));
    }
}

QAction* AddConnectionMenu::action(ConnectionKind kind) const {
    for (QAction* item : actions())
        if (!item->isSeparator() && item->data().isValid() && item->data().toInt() == rawValue(kind)) return item;
    return nullptr;
}

std::optional<QUuid> AddConnectionMenu::add(ConnectionKind kind) {
    const auto connection = document_.addConnection(kind);
    // Refused (limits): nothing is selected and nothing is said.
    if (!connection) return std::nullopt;
    select(scene_, connection->id());
    return connection->id();
}

DiscoveryMenu::DiscoveryMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent) : QMenu(parent) {
    setObjectName("discoveryMenu");
    // Each family's submenu leads with its kind's picture at its own 40 by 20.
    showKindImagesAtFullSize(*this);
    for (const auto& make : FoundDevicesViews::menuMakers()) {
        FoundDevicesMenu* family = make(scene, document, this);
        if (!family) continue;
        addMenu(family);
        connect(family, &FoundDevicesMenu::connectionAdded, this, &DiscoveryMenu::connectionAdded);
    }
}

// ---- Toolbar buttons ----

AddDiscoveredConnectionButton::AddDiscoveredConnectionButton(SceneViewModel& scene, PortableSettings& document,
                                                             QWidget* parent)
    : QToolButton(parent), document_(document) {
    setObjectName("addDiscoveredConnectionButton");
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAddDiscovered, palette().color(QPalette::ButtonText),
                                                QSize(16, 16))));
    menu_ = new DiscoveryMenu(scene, document, this);
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &AddDiscoveredConnectionButton::bind);
    bind();
}

void AddDiscoveredConnectionButton::bind() {
    NetworkModel* network = document_.networkModel();
    if (network != network_) {
        if (network_) disconnect(network_, nullptr, this, nullptr);
        network_ = network;
        if (network)
            connect(network, &NetworkModel::discoveredDevicesCountChanged, this,
                    &AddDiscoveredConnectionButton::showCount);
    }
    showCount();
}

void AddDiscoveredConnectionButton::showCount() {
    // A plain number, not a localized text.
    setText(QString::number(network_ ? network_->discoveredDevicesCount() : 0));
}

AddConnectionButton::AddConnectionButton(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QToolButton(parent) {
    setObjectName("addConnectionButton");
    setPopupMode(QToolButton::InstantPopup);
    setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                QSize(16, 16))));
    setToolTip(LocalizedStringResource::plain("ADD_CONNECTION_BUTTON_TITLE").resolved());
    setAccessibleName(toolTip());
    menu_ = new AddConnectionMenu(scene, document, this);
    setMenu(menu_);
}

} // namespace kestrin
