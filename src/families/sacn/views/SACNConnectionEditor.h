#pragma once

#include "views/connections/ConnectionEditorForm.h"

namespace kestrin {

class ConnectionEnabledSection;
class NetworkInterfaceRow;
class NetworkModel;
class NumberFieldRow;
class SACNConnection;

// The settings of one sACN input: enabled, status and name; the interface
// and the universe (1 to 63999) it receives. Main thread.
class SACNConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    SACNConnectionEditor(SACNConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    NumberFieldRow* universeRow() const { return universe_; }

private:
    ConnectionEnabledSection* enabled_;
    NetworkInterfaceRow* interface_;
    NumberFieldRow* universe_;
};

} // namespace kestrin
