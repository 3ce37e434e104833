#include "families/ma2/views/MA2ConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/ma2/model/MA2Connection.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/settings/SettingsPages.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

using Method = MA2Connection::Method;

MA2ConnectionDeviceEditor::MA2ConnectionDeviceEditor(MA2Connection& connection,
                                                     std::shared_ptr<MIDIOutputEndpoints> endpoints, QWidget* parent)
    : QComboBox(parent), connection_(&connection), endpoints_(endpoints) {
    setObjectName(QStringLiteral("ma2MIDIDevicePicker"));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!connection_ || index < 0) return;
        connection_->setMidiOutputIdentifier(itemData(index).toInt());
    });
    if (endpoints) {
        // An open list is left as it is until it opens again.
        connect(endpoints.get(), &MIDIOutputEndpoints::endpointsChanged, this, [this] {
            if (!view()->isVisible()) rebuild();
        });
    }
    connect(&connection, &ConnectionBase::settingsChanged, this, &MA2ConnectionDeviceEditor::rebuild);
    rebuild();
}

void MA2ConnectionDeviceEditor::showPopup() {
    rebuild();
    QComboBox::showPopup();
}

void MA2ConnectionDeviceEditor::rebuild() {
    if (!connection_) return;
    std::vector<RtMidiBackend::Endpoint> endpoints;
    if (const auto list = endpoints_.lock()) endpoints = list->endpoints();
    const QSignalBlocker blocker(this);
    clear();
    addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"), 0);
    insertSeparator(count());
    const std::int32_t stored = connection_->midiOutputIdentifier();
    const bool present =
        std::any_of(endpoints.begin(), endpoints.end(), [stored](const auto& e) { return e.uniqueId == stored; });
    if (stored != 0 && !present) {
        addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"), stored);
        insertSeparator(count());
    }
    // Device names come from outside: item texts are plain.
    for (const auto& endpoint : endpoints) addItem(QString::fromStdString(endpoint.name), endpoint.uniqueId);
    setCurrentIndex(findData(stored));
}

MA2ConnectionEditor::MA2ConnectionEditor(MA2Connection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                                         QWidget* parent)
    : QWidget(parent), connection_(&connection) {
    setObjectName(QStringLiteral("ma2ConnectionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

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
    if (scene) {
        actionsJump_ = makeActionsJumpRow(connection.kind(), *scene);
        if (actionsJump_) network->addRow(actionsJump_);
    }
    layout->addWidget(network);

    msc_ = new FormSection(QString(), this);
    msc_->setObjectName(QStringLiteral("mscSection"));
    deviceId_ = form.choice("msc", QStringLiteral("mscDeviceIdPicker"));
    msc_->addRow(deviceId_);
    layout->addWidget(msc_);
    layout->addStretch(1);

    // The sections read as one form.
    int labelWidth = 0;
    for (const auto* section : {static_cast<FormSection*>(enabled_), network, msc_})
        labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : {static_cast<FormSection*>(enabled_), network, msc_}) section->setMinimumLabelWidth(labelWidth);

    connect(&connection, &ConnectionBase::settingsChanged, this, &MA2ConnectionEditor::refreshRows);
    refreshRows();
}

void MA2ConnectionEditor::refreshRows() {
    if (!connection_) return;
    // Hidden, a row keeps its value for when its method comes back.
    const auto method = connection_->method();
    port_->setVisible(method == Method::udp);
    deviceRow_->setVisible(method == Method::midiInputConnection);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::ma2, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* ma2 = dynamic_cast<MA2Connection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!ma2 || !network) return nullptr;
        return new MA2ConnectionEditor(*ma2, *network, &context.scene, parent);
    });
} // namespace

} // namespace kestrin
