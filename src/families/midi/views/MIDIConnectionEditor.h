#pragma once

#include "views/connections/ConnectionEditorForm.h"
#include "views/connections/ConnectionMIDIDevicePicker.h"
#include "views/connections/ConnectionMSCFilterSection.h"

#include <QPointer>

#include <memory>

class QLabel;

namespace kestrin {

class ActionsJumpButton;
class ChoiceFieldRow;
class ConnectionEnabledSection;
class FormRow;
class MIDIConnection;
class MIDIOutputEndpoints;
class NetworkModel;
class SceneViewModel;

// The MIDI source a MIDI connection connects to; choosing one keeps its name
// with the connection, for when it is missing.
class MIDIConnectionDeviceEditor : public ConnectionMIDIDevicePicker {
    Q_OBJECT
public:
    MIDIConnectionDeviceEditor(MIDIConnection& connection, std::shared_ptr<MIDIOutputEndpoints> endpoints,
                               QWidget* parent = nullptr);
};

// The MIDI Show Control messages the connection lets through.
class MIDIConnectionMSCEditor : public ConnectionMSCFilterSection {
    Q_OBJECT
public:
    explicit MIDIConnectionMSCEditor(MIDIConnection& connection, QWidget* parent = nullptr);
};

// The settings of one MIDI input connection: enabled, status and name; the
// input method with the MIDI source (only while it connects to one; hidden,
// the choice is kept) and the jump to the MIDI and timecode actions; then
// the show-control filters with their footer. Every row writes straight
// into the connection on an operator edit only and follows its changes.
// Main thread.
class MIDIConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    MIDIConnectionEditor(MIDIConnection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                         QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* sourceSection() const { return source_; }
    ChoiceFieldRow* methodRow() const { return method_; }
    FormRow* deviceRow() const { return deviceRow_; }
    MIDIConnectionDeviceEditor* devicePicker() const { return device_; }
    ActionsJumpButton* actionsJump() const { return actionsJump_; }
    MIDIConnectionMSCEditor* mscSection() const { return msc_; }
    QLabel* mscFooter() const { return footer_; }

private:
    void refreshRows();

    QPointer<MIDIConnection> connection_;
    ConnectionEnabledSection* enabled_;
    FormSection* source_;
    ChoiceFieldRow* method_;
    FormRow* deviceRow_;
    MIDIConnectionDeviceEditor* device_;
    ActionsJumpButton* actionsJump_ = nullptr;
    MIDIConnectionMSCEditor* msc_;
    QLabel* footer_;
};

} // namespace kestrin
