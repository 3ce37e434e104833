#include "models/settings/PortableSettings.h"

#include "models/settings/DeviceInfo.h"

#include "models/actions/OSCActionsConnection.h"
#include "foundation/Debouncer.h"
#include "models/network/ConnectionSettingsDelivery.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/network/NetworkModel.h"

#include <QPointer>

#include <algorithm>

namespace kestrin {

std::string DeviceInfo::displayName(const std::string& computerName, std::size_t maxBytes) const {
    return deviceDisplayName(name, computerName, maxBytes);
}

PortableSettings::PortableSettings(QObject* parent)
    : ConnectionDocument(parent), sACNOutputConnection_(std::make_unique<SACNOutputConnection>()),
      deviceInfoModel_(std::make_unique<DeviceInfoModel>()),
      persistDebouncer_(std::make_unique<Debouncer>(persistInterval)) {
    // A document without a stored device info is named with the application's title.
    deviceInfoModel_->setPortableSettings(this);
    deviceInfo_ = deviceInfoModel_->info();
}

PortableSettings::~PortableSettings() = default;

void PortableSettings::setConnections(std::vector<EquatableConnection> connections) {
    if (connections == connections_) return;
    connections_ = std::move(connections);
    for (auto& element : connections_)
        if (element.connection) element.connection->setPortableSettings(this);
    Q_EMIT connectionsChanged();
}

void PortableSettings::setActionsConnections(std::vector<std::shared_ptr<ActionsConnection>> connections) {
    if (connections == actionsConnections_) return;
    actionsConnections_ = std::move(connections);
    for (auto& connection : actionsConnections_)
        if (connection) connection->setPortableSettings(this);
    Q_EMIT actionsConnectionsChanged();
}

NetworkModel* PortableSettings::networkModel() const { return networkModel_.data(); }

void PortableSettings::setNetworkModel(NetworkModel* model) { networkModel_ = model; }

void PortableSettings::setDeviceInfo(DeviceInfo info) { deviceInfo_ = std::move(info); }

void PortableSettings::applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) {
    deliverSettingsChange(connection, *this);
}

void PortableSettings::reconfigureWidgets(const QUuid& connectionId) {
    if (reconfigureWidgetsHandler_) reconfigureWidgetsHandler_(connectionId);
}

void PortableSettings::applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                                           void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) {
    if (auto* network = networkModel()) (network->*operation)(connection);
    scheduleSave(false, false);
}

void PortableSettings::applyDeviceInfoChange() {
    if (loadingShow_) return;
    if (auto* network = networkModel()) network->applyDeviceName(deviceInfo_.name);
    scheduleSave(false, false);
}

void PortableSettings::applySACNOutputConnectionChange() {
    if (loadingShow_) return;
    if (auto* network = networkModel())
        network->applySACNOutputSettings(*sACNOutputConnection_);
    scheduleSave(false, false);
}

void PortableSettings::removeConnections(const std::set<QUuid>& ids) {
    std::vector<EquatableConnection> kept;
    for (const auto& element : connections_) {
        if (!element.connection || !ids.count(element.connection->id())) {
            kept.push_back(element);
            continue;
        }
        if (auto* network = networkModel())
            network->removeHandler(element.connection);
    }
    if (kept.size() == connections_.size()) return;
    connections_ = std::move(kept);
    Q_EMIT connectionsChanged();
    scheduleSave(false, false);
}

void PortableSettings::removeActionsConnections(const std::set<QUuid>& ids) {
    std::vector<std::shared_ptr<ActionsConnection>> kept;
    for (const auto& connection : actionsConnections_) {
        if (!connection || !ids.count(connection->id())) {
            kept.push_back(connection);
            continue;
        }
        if (auto* network = networkModel())
            network->removeHandler(connection);
    }
    if (kept.size() == actionsConnections_.size()) return;
    actionsConnections_ = std::move(kept);
    Q_EMIT actionsConnectionsChanged();
    scheduleSave(false, false);
}

void PortableSettings::scheduleSave(bool immediately, bool markSaved) {
    (void)markSaved; // the needs-save flag lives with the device settings' document list
    if (loadingShow_) return;
    if (immediately) {
        persistDebouncer_->cancel();
        save();
        return;
    }
    persistDebouncer_->debounce([self = QPointer<PortableSettings>(this)] {
        if (self) self->save();
    });
}

void PortableSettings::save() {
    if (saveHandler_) saveHandler_();
}

std::unique_ptr<PortableSettings> PortableSettings::makeDefault(QObject* parent) {
    auto document = std::make_unique<PortableSettings>(parent);
    document->setActionsConnections({makeOSCActionsConnection()});
    return document;
}

} // namespace kestrin
