#pragma once

#include "models/network/ConnectionFields.h"
#include "views/connections/ConnectionEditorForm.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrin {

class ConnectionEnabledSection;
class ConnectionMulticastRow;
class CueFeedConnection;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;
class NumberFieldRow;

// The settings every multicast cue feed shares: enabled, status and name;
// then the interface, the multicast group with its join dot and the port
// (the row the family's fields draw). A
// family adds its own sections below (addSection). Every row writes straight into the
// connection on an operator edit only and follows its changes, the dot also
// the handler's join reports; the connection debounces, applies and saves.
// Main thread.
class CueFeedConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* networkSection() const { return network_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    ConnectionMulticastRow* multicastRow() const { return multicast_; }
    NumberFieldRow* portRow() const { return port_; }

protected:
    // fields: the family's form fields; interfaceName names the chosen
    // interface, empty, the common wording.
    CueFeedConnectionEditor(NetworkModel& networkModel, CueFeedConnection& connection, std::vector<FormField> fields,
                            const QString& objectName, std::function<QString()> interfaceName, QWidget* parent);

private:
    ConnectionEnabledSection* enabled_;
    FormSection* network_;
    NetworkInterfaceRow* interface_;
    ConnectionMulticastRow* multicast_;
    NumberFieldRow* port_;
};

} // namespace kestrin
