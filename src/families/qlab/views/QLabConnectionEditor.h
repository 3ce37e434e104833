#pragma once

#include "views/connections/ConnectionEditorForm.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace kestrin {

class CheckBoxFieldRow;
class ConnectionEnabledSection;
class ConnectionHostRow;
class NumberFieldRow;
class PortableSettings;
class QLabConnection;
class QLabConnectionWorkspaceSelector;
class QLabService;
class SwitchButton;

// The settings of one QLab connection: enabled, status and name; whether the
// server is found on the network or at a typed host and port; the workspace
// with a warning while another enabled QLab connection follows it; and the
// passcode, masked, editable while one is needed. Every control writes
// straight into the connection on an operator edit only; the connection
// debounces, applies and saves. Main thread.
class QLabConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    // document feeds the shared-workspace warning, service the workspace
    // picker; either may be absent.
    QLabConnectionEditor(QLabConnection& connection, PortableSettings* document, std::shared_ptr<QLabService> service,
                         QWidget* parent = nullptr);

    // Whether another enabled QLab connection of the document follows the
    // same workspace (the edited one's own switch plays no part).
    static bool isWorkspaceShared(const PortableSettings& document, const QLabConnection& connection);

    void refresh();
    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    CheckBoxFieldRow* serverDiscoveryRow() const { return discovery_; }
    ConnectionHostRow* hostRow() const { return host_; }
    NumberFieldRow* portRow() const { return port_; }
    QLabConnectionWorkspaceSelector* workspaceSelector() const { return selector_; }
    QLabel* sharedWorkspaceWarning() const { return warning_; }
    QLineEdit* passcodeField() const { return passcode_; }
    SwitchButton* passcodeSwitch() const { return needsPasscode_; }

private:
    // Every QLab connection of the document, for the warning.
    void followOthers();

    QPointer<QLabConnection> connection_;
    QPointer<PortableSettings> document_;
    ConnectionEnabledSection* enabled_;
    CheckBoxFieldRow* discovery_;
    ConnectionHostRow* host_;
    NumberFieldRow* port_;
    QLabConnectionWorkspaceSelector* selector_;
    QLabel* warning_;
    QLineEdit* passcode_;
    SwitchButton* needsPasscode_;
    std::vector<QMetaObject::Connection> others_;
};

} // namespace kestrin
