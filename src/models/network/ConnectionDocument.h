#pragma once

#include "models/network/ActionsConnection.h"
#include "models/network/EquatableConnection.h"
#include "models/network/services/SACNOutputConnection.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class ConnectionBase;
class NetworkModel;

// What the connection framework and the network model need of the show's
// settings document: its connections and actions sources, and the way edits
// reach the running handlers. The document implements it; the coordinator
// hands it to the network model. Main thread.
class ConnectionDocument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConnectionDocument() override = default;

    // In document order.
    virtual const std::vector<EquatableConnection>& connections() const = 0;
    virtual const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const = 0;
    virtual SACNOutputConnection& sACNOutputConnection() = 0;
    // The OSC actions id when the show uses one.
    virtual std::optional<std::int64_t> effectiveOSCActionsId() const = 0;
    // The name the operator typed, possibly empty.
    virtual QString deviceName() const = 0;

    // True while a document is being loaded: its own edits are not applied one by one.
    virtual bool loadingShow() const = 0;
    // Applies the edited settings of a connection or an actions source to its
    // running handler (on the main queue) and schedules a save; ignored while
    // a show is loading.
    virtual void applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) = 0;
    // Has the live widgets bound to the connection show its new state.
    virtual void reconfigureWidgets(const QUuid& connectionId) = 0;
    // Runs the network model's operation with the connection when a model is
    // wired, then schedules a save.
    virtual void applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                                     void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) = 0;
    // A save of the document alone, for edits that need no handler restart
    // (cue photo triggers).
    virtual void scheduleSave(bool immediately, bool markSaved) = 0;
    // Applies the edited sACN status output to the running service and
    // schedules a save; ignored while a show is loading.
    virtual void applySACNOutputConnectionChange() {}
};

} // namespace kestrin
