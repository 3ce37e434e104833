#include "families/midi/views/MIDIConnectionEditor.h"

#include "families/midi/model/MIDIConnection.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"

#include <QComboBox>
#include <QLabel>

namespace kestrin {

namespace {
using Method = MIDIConnection::Method;
using Filter = MIDIConnectionMSC;

// One filter of the connection's MSC part; an edit keeps the other two.
template <class T, class Get, class Set>
Binding<T> bindFilter(MIDIConnection& connection, Get get, Set set) {
    return bindConnection<T>(
        connection, [get](MIDIConnection& c) { return get(c.msc()); },
        [set](MIDIConnection& c, const T& value) {
            auto filter = c.msc();
            set(filter, value);
            c.setMSC(filter);
        });
}

MSCFilterBindings filtersOf(MIDIConnection& connection) {
    return {bindFilter<MSCDeviceID>(
                connection, [](const Filter& f) { return MSCDeviceID{f.deviceId}; },
                [](Filter& f, MSCDeviceID id) { f.deviceId = id.raw; }),
            bindFilter<MSCCommandFormat>(
                connection,
                [](const Filter& f) {
                    // A stored byte no format has shows as no entry.
                    return MSCCommandFormats::fromRaw(f.commandFormat)
                        .value_or(static_cast<MSCCommandFormat>(f.commandFormat));
                },
                [](Filter& f, MSCCommandFormat format) { f.commandFormat = MSCCommandFormats::raw(format); }),
            bindFilter<MSCCommand>(
                connection, [](const Filter& f) { return f.command; },
                [](Filter& f, MSCCommand command) { f.command = command; })};
}

} // namespace

MIDIConnectionDeviceEditor::MIDIConnectionDeviceEditor(MIDIConnection& connection,
                                                       std::shared_ptr<MIDIOutputEndpoints> endpoints, QWidget* parent)
    : ConnectionMIDIDevicePicker(
          connection,
          [weak = QPointer<MIDIConnection>(&connection)] { return weak ? weak->midiOutputIdentifier() : 0; },
          [weak = QPointer<MIDIConnection>(&connection)](std::int32_t identifier, const QString& name) {
              if (weak) weak->setOutputEndpoint(identifier, name);
          },
          std::move(endpoints), parent) {
    setObjectName(QStringLiteral("midiDevicePicker"));
}

MIDIConnectionMSCEditor::MIDIConnectionMSCEditor(MIDIConnection& connection, QWidget* parent)
    : ConnectionMSCFilterSection(filtersOf(connection), connection, parent) {}

MIDIConnectionEditor::MIDIConnectionEditor(MIDIConnection& connection, NetworkModel& networkModel,
                                           SceneViewModel* scene, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("midiConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    source_ = new FormSection(QString(), this);
    source_->setObjectName(QStringLiteral("sourceSection"));
    ConnectionForm fields(connection, MIDIConnection::fields().formFields());
    method_ = fields.choice("method", QStringLiteral("midiMethodPicker"));
    source_->addRow(method_);
    device_ = new MIDIConnectionDeviceEditor(connection, networkModel.service<MIDIOutputEndpoints>());
    deviceRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_MIDI_DEVICE_LABEL"), device_);
    deviceRow_->setObjectName(QStringLiteral("deviceRow"));
    source_->addRow(deviceRow_);
    if (scene) {
        actionsJump_ = makeActionsJumpRow(connection.kind(), *scene);
        if (actionsJump_) source_->addRow(actionsJump_);
    }
    addSection(source_);

    msc_ = new MIDIConnectionMSCEditor(connection, this);
    addSection(msc_);
    // Under the filters, in line with their rows.
    footer_ = ConnectionMSCFilterSection::makeFooter();
    msc_->addWidget(footer_);

    connect(&connection, &ConnectionBase::settingsChanged, this, &MIDIConnectionEditor::refreshRows);
    refreshRows();
}

void MIDIConnectionEditor::refreshRows() {
    if (!connection_) return;
    // Hidden, the chosen source is kept for when the method comes back.
    deviceRow_->setVisible(connection_->method() == Method::midiInputConnection);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::midi, connectionEditorMaker<MIDIConnection, MIDIConnectionEditor>());
} // namespace

} // namespace kestrin
