#pragma once

#include "models/network/ActionsConnection.h"
#include "models/network/ConnectionDocument.h"
#include "models/actions/ActionsSettings.h"
#include "models/network/EquatableConnection.h"
#include "models/network/services/SACNOutputConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrin {

class ConnectionBase;
class Debouncer;
class DeviceInfoModel;
class NetworkModel;

// The show's device: the name the operator typed, possibly empty.
struct DeviceInfo {
    QString name;

    // The typed name, or the computer's name when none is typed; cut by
    // whole characters to maxBytes of UTF-8 (none: uncut).
    std::string displayName(const std::string& computerName, std::size_t maxBytes = 0) const;
};

// The show's settings document. Only what the network model and the
// connection framework use of it is here so far: the lists of connections and
// actions sources, the sACN status output, the actions settings, the device
// name, the loading flag, the settings-change steps and save scheduling.
// State lives on the main thread; other threads reach it by posting there.
class PortableSettings : public ConnectionDocument {
    Q_OBJECT

public:
    // Saves are coalesced over this interval.
    static constexpr std::chrono::milliseconds persistInterval{500};

    explicit PortableSettings(QObject* parent = nullptr);
    ~PortableSettings() override;

    // In document order.
    const std::vector<EquatableConnection>& connections() const override { return connections_; }
    void setConnections(std::vector<EquatableConnection> connections);
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override {
        return actionsConnections_;
    }
    void setActionsConnections(std::vector<std::shared_ptr<ActionsConnection>> connections);
    SACNOutputConnection& sACNOutputConnection() override { return *sACNOutputConnection_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return actions_.effectiveOSCActionsId(); }
    QString deviceName() const override { return deviceInfo_.name; }
    ActionsSettings& actions() { return actions_; }
    const ActionsSettings& actions() const { return actions_; }
    const DeviceInfo& deviceInfo() const { return deviceInfo_; }
    // The observable device name the settings screen edits; its debounced
    // changes come back through setDeviceInfo and applyDeviceInfoChange.
    DeviceInfoModel& deviceInfoModel() const { return *deviceInfoModel_; }
    void setDeviceInfo(DeviceInfo info);

    // True while a document is being loaded: its own edits are not applied one by one.
    bool loadingShow() const override { return loadingShow_; }
    void setLoadingShow(bool loading) { loadingShow_ = loading; }

    // Applies the edited settings of a connection or an actions source to its
    // running handler (on the main queue) and schedules a save; ignored while
    // a show is loading.
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) override;
    // Has the live widgets bound to the connection show its new state,
    // through the handler the coordinator sets; nothing without one.
    void reconfigureWidgets(const QUuid& connectionId) override;
    void setReconfigureWidgetsHandler(std::function<void(const QUuid&)> handler) {
        reconfigureWidgetsHandler_ = std::move(handler);
    }
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                             void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) override;

    // The running network model edits reach; none until the coordinator wires it.
    NetworkModel* networkModel() const;
    void setNetworkModel(NetworkModel* model);
    void applyDeviceInfoChange();
    void applySACNOutputConnectionChange();

    // Removes the handlers, then the connections, then saves.
    void removeConnections(const std::set<QUuid>& ids);
    void removeActionsConnections(const std::set<QUuid>& ids);

    // Nothing while a show is loading; otherwise saves now or after the
    // persist interval. Each save runs the save handler.
    void scheduleSave(bool immediately = false, bool markSaved = false);
    // Writes the document; set by whoever owns its file.
    void setSaveHandler(std::function<void()> handler) { saveHandler_ = std::move(handler); }

    // The document of a computer with no settings yet: one OSC actions source
    // on UDP port 3049, every interface.
    static std::unique_ptr<PortableSettings> makeDefault(QObject* parent = nullptr);

Q_SIGNALS:
    void connectionsChanged();
    void actionsConnectionsChanged();

private:
    void save();

    std::vector<EquatableConnection> connections_;
    std::vector<std::shared_ptr<ActionsConnection>> actionsConnections_;
    std::unique_ptr<SACNOutputConnection> sACNOutputConnection_;
    ActionsSettings actions_;
    DeviceInfo deviceInfo_;
    std::unique_ptr<DeviceInfoModel> deviceInfoModel_;
    bool loadingShow_ = false;
    std::unique_ptr<Debouncer> persistDebouncer_;
    std::function<void()> saveHandler_;
    std::function<void(const QUuid&)> reconfigureWidgetsHandler_;
    QPointer<NetworkModel> networkModel_;
};

} // namespace kestrin
