/*
 * Edits one MIDI actions source: whether it is enabled, its name, its input method, its device and
 * its MSC choice. The callbacks here reach the source through weak pointers, so they do not keep
 * it alive and do nothing once it is gone. The source's settingsChanged signal leads to refresh(),
 * which shows the stored values without reporting them as choices. The device picker is rebuilt
 * whole from the stored device and the current endpoints.
 */
#include "views/actions/MIDIActionsConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/ConnectionForm.h"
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
    // Without a model or its endpoint service the picker still offers the unassigned entry and, if
    // a device is stored, that one as missing.
    if (networkModel_) {
        if (const auto endpoints = networkModel_->service<MIDIOutputEndpoints>()) {
            endpoints_ = endpoints;
            // The list follows the computer's devices; an open list is left
            // as it is and catches up when it closes.
            connect(endpoints.get(), &MIDIOutputEndpoints::endpointsChanged, this, [this] {
                if (view()->isVisible()) stale_ = true;
                else rebuild();
            });
        }
    }
    rebuild();
}

// Rebuilt first, so the list opens with the endpoints known at this moment; that also settles a
// pending rebuild.
void MIDIActionsConnectionDeviceEditor::showPopup() {
    rebuild();
    QComboBox::showPopup();
}

void MIDIActionsConnectionDeviceEditor::hidePopup() {
    QComboBox::hidePopup();
    if (!stale_) return;
    // After the choice that closed the list has been taken from it.
    QMetaObject::invokeMethod(
        this, [this] {
            // Checked again because this runs later: reopening the list in between has already
            // rebuilt it, and a rebuild under an open list would pull its entries away.
            if (stale_ && !view()->isVisible()) rebuild();
        },
        Qt::QueuedConnection);
}

// Fills the list anew from the source and the endpoints. With id 7 stored and two endpoints that
// lack it, the rows are 0 unassigned, 1 separator, 2 missing, 3 separator, 4 and 5 the endpoints,
// and row 2 is current. With 7 connected, the missing row and its separator fall away and the
// endpoints start at row 2. If the source is gone the old rows stay.
void MIDIActionsConnectionDeviceEditor::rebuild() {
    stale_ = false;
    auto source = connection_.lock();
    if (!source) return;
    std::vector<RtMidiBackend::Endpoint> endpoints;
    if (const auto list = endpoints_.lock()) endpoints = list->endpoints();
    // clear() and setCurrentIndex() would otherwise report index changes that nobody chose.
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
    // Finds a row whatever is stored: 0 is the first row's data, and another id is either among
    // the endpoints or was added as missing.
    setCurrentIndex(findData(stored));
}

MIDIActionsConnectionEditor::MIDIActionsConnectionEditor(std::shared_ptr<MIDIActionsConnection> connection,
                                                         NetworkModel* networkModel, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName("midiActionsConnectionEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::weak_ptr<MIDIActionsConnection> weak = connection;
    // Copied into the callback together with its weak pointer: the change runs on the source if it
    // still exists and is dropped otherwise.
    const auto edit = [weak](auto&& change) {
        if (auto source = weak.lock()) change(*source);
    };

    auto* enabledSection = new FormSection(QString(), this);
    enabled_ = ActionsFormParts::checkBox(localized("CONNECTION_COMMON_ENABLED_LABEL"), [edit](bool on) {
        edit([on](MIDIActionsConnection& s) { s.setEnabled(on); });
    });
    enabled_->setObjectName("midiActionsEnabledToggle");
    enabledSection->addWidget(enabled_);
    info_ = std::make_unique<ActionsConnectionEditorInfo>(connection->info(), *enabledSection);
    layout->addWidget(enabledSection);

    ConnectionForm fields(*connection, MIDIActionsConnection::fields().formFields());
    auto* input = new FormSection(QString(), this);
    auto* methodRow = fields.choice("method", QStringLiteral("midiActionsMethodPicker"));
    method_ = methodRow->picker();
    input->addRow(methodRow);
    device_ = new MIDIActionsConnectionDeviceEditor(connection, networkModel);
    deviceRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_MIDI_DEVICE_LABEL"), device_);
    input->addRow(deviceRow_);
    layout->addWidget(input);

    auto* msc = new FormSection(QString(), this);
    auto* deviceIdRow = fields.choice("msc", QStringLiteral("midiActionsDeviceIdPicker"));
    deviceId_ = deviceIdRow->picker();
    msc->addRow(deviceIdRow);
    layout->addWidget(msc);

    connect(connection.get(), &ConnectionBase::settingsChanged, this, &MIDIActionsConnectionEditor::refresh);
    refresh();
}

// Defined here because deleting what info_ holds needs the complete type, which this file
// includes.
MIDIActionsConnectionEditor::~MIDIActionsConnectionEditor() = default;

void MIDIActionsConnectionEditor::refresh() {
    const auto source = connection_.lock();
    if (!source) return;
    ActionsFormParts::showValue(*enabled_, source->enabled());
    // Hidden rather than removed for other methods, so the row can come back when the method
    // changes.
    deviceRow_->setVisible(source->method() == Method::midiInputConnection);
    device_->rebuild();
}

} // namespace kestrin
