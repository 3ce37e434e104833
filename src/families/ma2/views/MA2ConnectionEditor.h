#pragma once

#include "views/connections/ConnectionEditorForm.h"
#include "views/connections/ConnectionMIDIDevicePicker.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace kestrin {

class ActionsJumpButton;
class ChoiceFieldRow;
class ConnectionEnabledSection;
class MA2Connection;
class MIDIOutputEndpoints;
class NetworkModel;
class NumberFieldRow;
class SceneViewModel;

// The console's MIDI output a grandMA2 connection listens to.
class MA2ConnectionDeviceEditor : public ConnectionMIDIDevicePicker {
    Q_OBJECT
public:
    MA2ConnectionDeviceEditor(MA2Connection& connection, std::shared_ptr<MIDIOutputEndpoints> endpoints,
                              QWidget* parent = nullptr);
};

// The settings of one grandMA2 connection: enabled, status and name; the
// input method with the port (UDP, 6000-6100) or the console's MIDI output
// (MIDI device), the jump to the MIDI actions; and the MSC device the
// connection follows. Every row writes straight into the connection on an
// operator edit only and follows its changes; a hidden row keeps its value.
// Main thread.
class MA2ConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    MA2ConnectionEditor(MA2Connection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                        QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    ChoiceFieldRow* methodRow() const { return method_; }
    NumberFieldRow* portRow() const { return port_; }
    FormRow* deviceRow() const { return deviceRow_; }
    MA2ConnectionDeviceEditor* devicePicker() const { return device_; }
    ActionsJumpButton* actionsJump() const { return actionsJump_; }
    FormSection* mscSection() const { return msc_; }
    ChoiceFieldRow* deviceIdRow() const { return deviceId_; }

private:
    void refreshRows();

    QPointer<MA2Connection> connection_;
    ConnectionEnabledSection* enabled_;
    ChoiceFieldRow* method_;
    NumberFieldRow* port_;
    FormRow* deviceRow_;
    MA2ConnectionDeviceEditor* device_;
    ActionsJumpButton* actionsJump_ = nullptr;
    FormSection* msc_;
    ChoiceFieldRow* deviceId_;
};

} // namespace kestrin
