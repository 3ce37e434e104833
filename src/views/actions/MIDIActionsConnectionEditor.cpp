#include "views/actions/MIDIActionsConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "models/network/midi/MSCDeviceID.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/forms/FormRow.h"
#include "views/forms/Stepper.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin {

namespace {
using Method = MIDIActionsConnection::Method;
// The endpoint name an entry stands for (empty: none).
constexpr int nameRole = Qt::UserRole + 1;
} // namespace

MIDIActionsConnectionDeviceEditor::MIDIActionsConnectionDeviceEditor(std::shared_ptr<MIDIActionsConnection> connection,
                                                                     NetworkModel* networkModel, QWidget* parent)
    : QComboBox(parent), connection_(connection), networkModel_(networkModel) {
    setObjectName("midiActionsDevicePicker");
    connect(this, &QComboBox::activated, this, [this](int index) {
        auto source = connection_.lock();
        if (!source || index < 0) return;
        const QString name = itemData(index, nameRole).toString();
        // The missing entry keeps the stored device.
        if (itemData(index).toInt() == source->midiOutputIdentifier()) return;
        source->setOutputEndpoint(itemData(index).toInt(), name);
    });
    if (networkModel_) {
        if (const auto endpoints = networkModel_->service<MIDIOutputEndpoints>()) {
            endpoints_ = endpoints;
            // The list follows the computer's devices; an open list is left
            // as it is until it opens again.
            connect(endpoints.get(), &MIDIOutputEndpoints::endpointsChanged, this, [this] {
                if (!view()->isVisible()) rebuild();
            });
        }
    }
    rebuild();
}

void MIDIActionsConnectionDeviceEditor::showPopup() {
    rebuild();
    QComboBox::showPopup();
}

void MIDIActionsConnectionDeviceEditor::rebuild() {
    auto source = connection_.lock();
    if (!source) return;
    std::vector<RtMidiBackend::Endpoint> endpoints;
    if (const auto list = endpoints_.lock()) endpoints = list->endpoints();
    const QSignalBlocker blocker(this);
    clear();
    addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"), 0);
    setItemData(0, QString(), nameRole);
    insertSeparator(count());
    const std::int32_t stored = source->midiOutputIdentifier();
    const bool present =
        std::any_of(endpoints.begin(), endpoints.end(), [stored](const auto& e) { return e.uniqueId == stored; });
    if (stored != 0 && !present) {
        addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"), stored);
        setItemData(count() - 1, source->outputEndpoint(), nameRole);
        insertSeparator(count());
    }
    for (const auto& endpoint : endpoints) {
        addItem(QString::fromStdString(endpoint.name), endpoint.uniqueId);
        setItemData(count() - 1, QString::fromStdString(endpoint.name), nameRole);
    }
    setCurrentIndex(findData(stored));
}

MIDIActionsConnectionEditor::MIDIActionsConnectionEditor(std::shared_ptr<MIDIActionsConnection> connection,
                                                         NetworkModel* networkModel, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName("midiActionsConnectionEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::weak_ptr<MIDIActionsConnection> weak = connection;
    const auto edit = [weak](auto&& change) {
        if (auto source = weak.lock()) change(*source);
    };

    auto* enabledSection = new FormSection(QString(), this);
    enabled_ = ActionsFormParts::toggle([edit](bool on) { edit([on](MIDIActionsConnection& s) { s.setEnabled(on); }); });
    enabled_->setObjectName("midiActionsEnabledToggle");
    enabledSection->addRow(new AdaptiveLabeledContent(localized("CONNECTION_COMMON_ENABLED_LABEL"), enabled_));
    info_ = std::make_unique<ActionsConnectionEditorInfo>(connection->info(), *enabledSection);
    layout->addWidget(enabledSection);

    auto* input = new FormSection(QString(), this);
    method_ = ActionsFormParts::picker(
        {{localized("ACTIONS_SOURCE_MIDI_METHOD_CONNECTION_LABEL"), int(Method::midiInputConnection)},
         {localized("ACTIONS_SOURCE_MIDI_METHOD_DESTINATION_LABEL"), int(Method::midiInput)}},
        [edit](const QVariant& value) {
            edit([&](MIDIActionsConnection& s) { s.setMethod(static_cast<Method>(value.toInt())); });
        });
    method_->setObjectName("midiActionsMethodPicker");
    input->addRow(new AdaptiveLabeledContent(localized("ACTIONS_SOURCE_MIDI_METHOD_LABEL"), method_));
    device_ = new MIDIActionsConnectionDeviceEditor(connection, networkModel);
    deviceRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_MIDI_DEVICE_LABEL"), device_);
    input->addRow(deviceRow_);
    layout->addWidget(input);

    auto* msc = new FormSection(QString(), this);
    std::vector<std::pair<QString, QVariant>> ids;
    for (const auto& id : MSCDeviceID::allCases()) ids.emplace_back(id.label(), int(id.raw));
    deviceId_ = ActionsFormParts::picker(ids, [edit](const QVariant& value) {
        edit([&](MIDIActionsConnection& s) {
            auto settings = s.msc();
            settings.deviceId = static_cast<std::uint8_t>(value.toInt());
            s.setMSC(settings);
        });
    });
    deviceId_->setObjectName("midiActionsDeviceIdPicker");
    msc->addRow(new AdaptiveLabeledContent(localized("CONNECTION_COMMON_MIDI_DEVICE_ID_LABEL"), deviceId_));
    layout->addWidget(msc);

    connect(connection.get(), &ConnectionBase::settingsChanged, this, &MIDIActionsConnectionEditor::refresh);
    refresh();
}

MIDIActionsConnectionEditor::~MIDIActionsConnectionEditor() = default;

void MIDIActionsConnectionEditor::refresh() {
    const auto source = connection_.lock();
    if (!source) return;
    ActionsFormParts::showValue(*enabled_, source->enabled());
    ActionsFormParts::showValue(*method_, int(source->method()));
    deviceRow_->setVisible(source->method() == Method::midiInputConnection);
    device_->rebuild();
    ActionsFormParts::showValue(*deviceId_, int(source->msc().deviceId));
}

} // namespace kestrin
