#pragma once

#include "views/forms/HeldListPicker.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrin {

class ConnectionBase;
class MIDIOutputEndpoints;

// The MIDI source a connection listens to: unassigned, the stored source
// marked missing while it is absent, then the computer's MIDI sources, each
// by its own id (two of one name are two entries). Only the operator's
// choice writes; the stored id is never changed by the list itself, so an
// unplugged source stays chosen until the operator picks another. Follows
// the source list (an open list once it closes) and the connection's
// changes. Main thread.
class ConnectionMIDIDevicePicker : public HeldListPicker {
    Q_OBJECT
public:
    using Stored = std::function<std::int32_t()>;
    // The chosen id and the source's name (empty for unassigned).
    using Choose = std::function<void(std::int32_t identifier, const QString& name)>;

    ConnectionMIDIDevicePicker(ConnectionBase& connection, Stored stored, Choose choose,
                               std::shared_ptr<MIDIOutputEndpoints> endpoints, QWidget* parent = nullptr);
    void rebuild();
    void showPopup() override;

private:
    QPointer<ConnectionBase> connection_;
    Stored stored_;
    Choose choose_;
    std::weak_ptr<MIDIOutputEndpoints> endpoints_;
};

} // namespace kestrin
