#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;

namespace kestrin {

class AccentCheckBox;
class ActionsConnectionEditorInfo;
class CaptionedRow;
class CheckBoxFieldRow;
class FormRow;
class MultiValueTextField;
class NetworkInterfaceRow;
class NetworkModel;
class OSCActionsConnection;

// The settings form of one OSC actions source: enabled, status and name,
// then the transport rows its method uses (interface for the TCP server,
// host for the TCP client, port, OSC version for both TCP methods, bundle
// timing), and whether the source may quit the program and shut the
// computer down (off until turned on here). Each control writes one property of the source; the source's own
// edits (the SLIP framing a TCP method brings) show at once. Main thread.
class OSCActionsConnectionEditor : public QWidget {
    Q_OBJECT
public:
    // networkModel: for the interface list; none hides the interface row.
    OSCActionsConnectionEditor(std::shared_ptr<OSCActionsConnection> connection, NetworkModel* networkModel,
                               QWidget* parent = nullptr);
    ~OSCActionsConnectionEditor() override;

    AccentCheckBox* enabledToggle() const { return enabled_; }
    ActionsConnectionEditorInfo& info() const { return *info_; }
    QComboBox* methodPicker() const { return method_; }
    FormRow* interfaceRow() const;
    FormRow* hostRow() const { return hostRow_; }
    QLineEdit* hostField() const { return host_; }
    MultiValueTextField* portField() const { return port_; }
    FormRow* versionRow() const { return versionRow_; }
    QComboBox* versionPicker() const { return version_; }
    CaptionedRow* bundleRow() const { return bundleRow_; }
    AccentCheckBox* bundleToggle() const { return bundle_; }
    CheckBoxFieldRow* systemCommandsRow() const { return systemCommandsRow_; }

private:
    void refresh();

    std::weak_ptr<OSCActionsConnection> connection_;
    AccentCheckBox* enabled_;
    std::unique_ptr<ActionsConnectionEditorInfo> info_;
    QComboBox* method_;
    NetworkInterfaceRow* interfaceRow_ = nullptr;
    FormRow* hostRow_;
    QLineEdit* host_;
    MultiValueTextField* port_;
    FormRow* versionRow_;
    QComboBox* version_;
    CaptionedRow* bundleRow_;
    AccentCheckBox* bundle_;
    CheckBoxFieldRow* systemCommandsRow_;
};

} // namespace kestrin
