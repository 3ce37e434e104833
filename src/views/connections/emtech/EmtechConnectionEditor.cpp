/*
 * Lays out the settings form of one connection kind in three sections and registers the factory
 * that makes it. Each control is bound to a getter and setter pair of the connection, and the
 * connection's signals make the rows read their values again. A QPointer shared by the closures
 * covers the case that the connection goes away before the form does.
 */
#include "views/connections/emtech/EmtechConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "models/network/connections/emtech/EmtechConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/settings/SettingsPages.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

// Both references are used while the rows are built, but the closures that run later hold only the
// QPointer.
EmtechConnectionEditor::EmtechConnectionEditor(EmtechConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    : QWidget(parent), connection_(&connection) {
    setObjectName(QStringLiteral("emtechConnectionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // ---- Enabled, status and name ----
    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

    // ---- Network ----
    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    // This family names the default interface with its own text.
    const QPointer<EmtechConnection> weak(&connection);
    // This row is constructed directly, so its object name and its refresh signal are set by hand
    // below. The label closure gives an empty text once the connection is gone.
    interface_ = new NetworkInterfaceRow(
        networkModel,
        bindConnection<QString>(connection, [](EmtechConnection& c) { return c.interface(); },
                                [](EmtechConnection& c, const QString& name) { c.setInterface(name); }),
        [weak] { return weak ? weak->interfaceLabel() : QString(); });
    interface_->setObjectName(QStringLiteral("interfaceRow"));
    // Without this the row would not follow an interface changed elsewhere than in this form.
    interface_->refreshOn(&connection, &ConnectionBase::settingsChanged);
    network_->addRow(interface_);
    // The readiness closure is false when the connection is gone as well as when the group is not
    // joined. The signal connected next says when to ask it again.
    multicast_ = new ConnectionMulticastRow(connection, [weak] { return weak && weak->multicastReady(); });
    multicast_->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    network_->addRow(multicast_);
    port_ = new ConnectionPortRow(
        ConnectionPortRow::Variant::port,
        bindConnection<std::int64_t>(connection, [](EmtechConnection& c) { return c.port(); },
                                     [](EmtechConnection& c, std::int64_t port) { c.setPort(port); }),
        connection);
    network_->addRow(port_);
    layout->addWidget(network_);

    // ---- Observed cue states ----
    observation_ = new ConnectionCueObservationSection(
        {{localized("CONNECTION_COMMON_CUE_OBSERVATION_DISABLED_LABEL"),
          bindConnection<bool>(connection, [](EmtechConnection& c) { return c.observeStateInactive(); },
                               [](EmtechConnection& c, bool on) { c.setObserveStateInactive(on); })},
         {localized("CONNECTION_COMMON_CUE_OBSERVATION_ENABLED_LABEL"),
          bindConnection<bool>(connection, [](EmtechConnection& c) { return c.observeStateActive(); },
                               [](EmtechConnection& c, bool on) { c.setObserveStateActive(on); })}},
        connection, this);
    // The two toggles are separate flags, so both may be on, or neither. The label with the
    // DISABLED key belongs to the inactive state and the one with the ENABLED key to the active
    // state.
    layout->addWidget(observation_);
    layout->addStretch(1);

    // The sections read as one form: their labels line up.
    const FormSection* sections[] = {enabled_, network_, observation_};
    // Zero is a safe start for the maximum, as a width is not negative. With widths of 80, 110 and
    // 95 the loop ends at 110, and the three sections are then set to that. A new section has to
    // be added both to the array and to the calls below.
    int labelWidth = 0;
    for (const auto* section : sections) labelWidth = std::max(labelWidth, section->labelWidth());
    enabled_->setMinimumLabelWidth(labelWidth);
    network_->setMinimumLabelWidth(labelWidth);
    observation_->setMinimumLabelWidth(labelWidth);
}

namespace {
// Runs during static initialisation and ties the connection kind to the factory, so nothing else
// in this file has to call the editor by name.
const ConnectionEditors::Registration registration(
    ConnectionKind::emtech, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        // A connection of another type gives null here, and the factory then returns nullptr
        // rather than an editor.
        auto* emtech = dynamic_cast<EmtechConnection*>(&connection);
        if (!emtech) return nullptr;
        return new EmtechConnectionEditor(*emtech, *context.coordinator.networkModel(), parent);
    });
} // namespace

} // namespace kestrin
