#pragma once

#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace kestrin {

class AccentCheckBox;
class ActionsConnectionEditorInfo;
class FormRow;
class MIDIActionsConnection;
class MIDIOutputEndpoints;
class NetworkModel;

// The MIDI device a MIDI actions source connects to: unassigned, the stored
// device marked missing while it is absent, then the computer's MIDI
// outputs, each by its own id (two of one name are two entries). The list
// follows the outputs the MIDI service finds (an open list once it closes),
// and is read again each time it opens. Main thread.
class MIDIActionsConnectionDeviceEditor : public QComboBox {
    Q_OBJECT
public:
    MIDIActionsConnectionDeviceEditor(std::shared_ptr<MIDIActionsConnection> connection, NetworkModel* networkModel,
                                      QWidget* parent = nullptr);
    void rebuild();
    void showPopup() override;
    void hidePopup() override;

private:
    std::weak_ptr<MIDIActionsConnection> connection_;
    // The devices changed while the list was open.
    bool stale_ = false;
    QPointer<NetworkModel> networkModel_;
    std::weak_ptr<MIDIOutputEndpoints> endpoints_;
};

// The settings form of one MIDI actions source: enabled, status and name;
// its input method and, when it connects to a device, the device; the MSC
// device id it acts on. Main thread.
class MIDIActionsConnectionEditor : public QWidget {
    Q_OBJECT
public:
    MIDIActionsConnectionEditor(std::shared_ptr<MIDIActionsConnection> connection, NetworkModel* networkModel,
                                QWidget* parent = nullptr);
    ~MIDIActionsConnectionEditor() override;

    AccentCheckBox* enabledToggle() const { return enabled_; }
    QComboBox* methodPicker() const { return method_; }
    FormRow* deviceRow() const { return deviceRow_; }
    MIDIActionsConnectionDeviceEditor* devicePicker() const { return device_; }
    QComboBox* deviceIdPicker() const { return deviceId_; }

private:
    void refresh();

    std::weak_ptr<MIDIActionsConnection> connection_;
    AccentCheckBox* enabled_;
    std::unique_ptr<ActionsConnectionEditorInfo> info_;
    QComboBox* method_;
    FormRow* deviceRow_;
    MIDIActionsConnectionDeviceEditor* device_;
    QComboBox* deviceId_;
};

} // namespace kestrin
