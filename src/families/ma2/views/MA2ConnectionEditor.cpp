/*
 * Builds the settings form of one connection and keeps its method-dependent rows in step with it.
 * The constructor adds the enabled section, the network section and the MSC section in that order,
 * then ties refreshRows to the connection's settingsChanged. The device picker and the form both
 * reach the connection through QPointer, so neither uses it once it is destroyed. A registration
 * at the end offers the editor for its connection kind.
 */
#include "families/ma2/views/MA2ConnectionEditor.h"

#include "families/ma2/model/MA2Connection.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"


namespace kestrin {

using Method = MA2Connection::Method;

// Both callbacks hold a QPointer rather than the reference: after the connection is destroyed, a
// read gives 0 and a write does nothing.
MA2ConnectionDeviceEditor::MA2ConnectionDeviceEditor(MA2Connection& connection,
                                                     std::shared_ptr<MIDIOutputEndpoints> endpoints, QWidget* parent)
    : ConnectionMIDIDevicePicker(
          connection, [weak = QPointer<MA2Connection>(&connection)] { return weak ? weak->midiOutputIdentifier() : 0; },
          [weak = QPointer<MA2Connection>(&connection)](std::int32_t identifier, const QString&) {
              if (weak) weak->setMidiOutputIdentifier(identifier);
          },
          std::move(endpoints), parent) {
    setObjectName(QStringLiteral("ma2MIDIDevicePicker"));
}

MA2ConnectionEditor::MA2ConnectionEditor(MA2Connection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                                         QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("ma2ConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    ConnectionForm form(connection, MA2Connection::fields().formFields());
    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    method_ = form.choice("method", QStringLiteral("ma2MethodPicker"));
    network->addRow(method_);
    port_ = form.number("port", QStringLiteral("ma2PortField"));
    network->addRow(port_);
    device_ = new MA2ConnectionDeviceEditor(connection, networkModel.service<MIDIOutputEndpoints>());
    deviceRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_MIDI_DEVICE_LABEL"), device_);
    network->addRow(deviceRow_);
    // Without a scene there is no jump row, and makeActionsJumpRow can also give none.
    // actionsJump_ then stays null, so users of actionsJump() have to check it.
    if (scene) {
        actionsJump_ = makeActionsJumpRow(connection.kind(), *scene);
        if (actionsJump_) network->addRow(actionsJump_);
    }
    addSection(network);

    msc_ = new FormSection(QString(), this);
    msc_->setObjectName(QStringLiteral("mscSection"));
    deviceId_ = form.choice("msc", QStringLiteral("mscDeviceIdPicker"));
    msc_->addRow(deviceId_);
    addSection(msc_);

    // Connected only after the rows exist, since refreshRows uses port_ and deviceRow_. The signal
    // covers later changes; the direct call sets the visibility for the method the connection
    // already has.
    connect(&connection, &ConnectionBase::settingsChanged, this, &MA2ConnectionEditor::refreshRows);
    refreshRows();
}

void MA2ConnectionEditor::refreshRows() {
    if (!connection_) return;
    // Hidden, a row keeps its value for when its method comes back.
    const auto method = connection_->method();
    // The two tests are independent: udp shows the port and hides the device, midiInputConnection
    // does the reverse, and a further method would hide both until it is added here.
    port_->setVisible(method == Method::udp);
    deviceRow_->setVisible(method == Method::midiInputConnection);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::ma2, connectionEditorMaker<MA2Connection, MA2ConnectionEditor>());
} // namespace

} // namespace kestrin
