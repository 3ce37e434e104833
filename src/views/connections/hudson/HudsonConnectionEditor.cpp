/*
 * Lays out the settings form of one connection kind, with network rows and four cue state toggles,
 * and registers its factory. Controls are bound to the connection's getters and setters, and its
 * signals tell the multicast row when to read again. The readiness closure keeps a weak pointer
 * beside the plain one, so it can tell whether the connection still exists.
 */
#include "views/connections/hudson/HudsonConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "models/network/connections/hudson/HudsonConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/settings/SettingsPages.h"

#include <QVBoxLayout>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

using Flag = bool (HudsonConnection::*)() const;
using SetFlag = void (HudsonConnection::*)(bool);

// Makes one toggle from a getter and a setter given as member function pointers. Both are captured
// by value, since the closures run long after this call has returned.
CueObservationToggle toggle(HudsonConnection& connection, const char* key, Flag get, SetFlag set) {
    return {text(key), bindConnection<bool>(connection, [get](HudsonConnection& c) { return (c.*get)(); },
                                            [set](HudsonConnection& c, bool on) { (c.*set)(on); })};
}
} // namespace

// The editor stores no pointer to the connection; what is needed later lives in the closures
// handed to the rows.
HudsonConnectionEditor::HudsonConnectionEditor(HudsonConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("hudsonConnectionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection);
    network->addRow(interface_);
    // The dot follows the handler's report, which arrives on the main thread.
    std::weak_ptr<ConnectionBase> weak = connection.weak_from_this();
    // The plain pointer is used only after the weak one shows that the connection is still there.
    // This needs a connection owned by a shared_ptr: otherwise weak_from_this() gives an empty
    // pointer, which counts as expired, and the dot would never turn ready.
    multicast_ = new ConnectionMulticastRow(connection, [weak, object = &connection] {
        return !weak.expired() && object->multicastReady();
    });
    // The closure is only read on demand, so this signal is what makes the dot change while the
    // form is open.
    multicast_->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    network->addRow(multicast_);
    port_ = new ConnectionPortRow(ConnectionPortRow::Variant::port,
                                  bindConnection<std::int64_t>(
                                      connection, [](HudsonConnection& c) { return c.port(); },
                                      [](HudsonConnection& c, std::int64_t port) { c.setPort(port); }),
                                  connection);
    network->addRow(port_);
    layout->addWidget(network);

    // Each toggle has its own flag, so the four states can be combined freely. The getters share
    // one type and so do the setters, so the compiler accepts a getter of one state with a setter
    // of another: keep each pair on the same state when adding or moving an entry.
    cueObservation_ = new ConnectionCueObservationSection(
        {toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_LOAD_LABEL", &HudsonConnection::observeStateLoaded,
                &HudsonConnection::setObserveStateLoaded),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_RUNNING_LABEL", &HudsonConnection::observeStateRunning,
                &HudsonConnection::setObserveStateRunning),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_STOP_LABEL", &HudsonConnection::observeStateStopped,
                &HudsonConnection::setObserveStateStopped),
         toggle(connection, "CONNECTION_COMMON_CUE_OBSERVATION_COMPLETE_LABEL",
                &HudsonConnection::observeStateCompleted, &HudsonConnection::setObserveStateCompleted)},
        connection, this);
    layout->addWidget(cueObservation_);
    // Takes the spare height below the last section, so the form stays at the top.
    layout->addStretch(1);
}

namespace {
// Set up during static initialisation; the lambda itself runs later, when an editor for this kind
// is asked for, and the given parent owns the result.
const ConnectionEditors::Registration registration(
    ConnectionKind::hudson, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* hudson = dynamic_cast<HudsonConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        // A connection of another type or a coordinator without a network model gives nullptr,
        // since the constructor takes both as references.
        if (!hudson || !network) return nullptr;
        return new HudsonConnectionEditor(*hudson, *network, parent);
    });
} // namespace

} // namespace kestrin
