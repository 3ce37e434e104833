/*
 * Fills a combo box from the MIDI endpoint list and the stored id, and hands an operator's choice
 * to the choose callback. Each rebuild reads both afresh and replaces every entry; it runs at
 * construction, before the popup opens, on endpoint changes while the list is not held, and on
 * settings changes.
 */
#include "views/connections/ConnectionMIDIDevicePicker.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionBase.h"
#include "models/network/midi/MIDIOutputEndpoints.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

#include <algorithm>

namespace kestrin {

ConnectionMIDIDevicePicker::ConnectionMIDIDevicePicker(ConnectionBase& connection, Stored stored, Choose choose,
                                                       std::shared_ptr<MIDIOutputEndpoints> endpoints, QWidget* parent)
    : HeldListPicker([this] { rebuild(); }, parent), connection_(&connection), stored_(std::move(stored)), choose_(std::move(choose)),
      endpoints_(endpoints) {
    setAccessibleName(localized("CONNECTION_COMMON_MIDI_DEVICE_LABEL"));
    // QComboBox emits activated for user choices only, not for setCurrentIndex, so a rebuild never
    // writes back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!connection_ || index < 0) return;
        const auto identifier = itemData(index).toInt();
        // Choosing what is stored (the missing entry among them) keeps it as it is.
        if (identifier == stored_()) return;
        choose_(identifier, identifier == 0 ? QString() : itemText(index));
    });
    if (endpoints) {
        // An open list is left as it is; it catches up when it closes.
        connect(endpoints.get(), &MIDIOutputEndpoints::endpointsChanged, this, [this] {
            if (!holds()) rebuild();
        });
    }
    connect(&connection, &ConnectionBase::settingsChanged, this, &ConnectionMIDIDevicePicker::rebuild);
    rebuild();
}

void ConnectionMIDIDevicePicker::showPopup() {
    rebuild();
    QComboBox::showPopup();
}

void ConnectionMIDIDevicePicker::rebuild() {
    if (!connection_) return;
    std::vector<RtMidiBackend::Endpoint> endpoints;
    // Once the endpoint list is gone this stays empty, and a nonzero stored id shows as missing.
    if (const auto list = endpoints_.lock()) endpoints = list->endpoints();
    // clear and setCurrentIndex would otherwise announce index changes nobody chose.
    const QSignalBlocker blocker(this);
    clear();
    addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"), 0);
    insertSeparator(count());
    const std::int32_t stored = stored_();
    const bool present =
        std::any_of(endpoints.begin(), endpoints.end(), [stored](const auto& e) { return e.uniqueId == stored; });
    if (stored != 0 && !present) {
        addItem(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"), stored);
        insertSeparator(count());
    }
    // Device names come from outside: item texts are plain.
    for (const auto& endpoint : endpoints) addItem(QString::fromStdString(endpoint.name), endpoint.uniqueId);
    // Separators occupy indices too: with 7 stored and endpoints 3 and 9, the missing entry is at
    // 2, the endpoints at 4 and 5, and index 2 is selected.
    setCurrentIndex(findData(stored));
}

} // namespace kestrin
