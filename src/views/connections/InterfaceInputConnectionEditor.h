#pragma once

#include "models/network/ConnectionFields.h"
#include "views/connections/ConnectionEditorForm.h"
#include "views/forms/StepperRow.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrin {

class ConnectionBase;
class ConnectionEnabledSection;
class ConnectionMulticastRow;
class FormSection;
class NetworkInterfaceRow;
class NetworkModel;

// The settings of an input that listens on a chosen interface and shows no
// port: enabled, status and name; the interface, and for a multicast feed
// the group address with its join dot; then one whole number in a section
// of its own, drawn from the family's field (typed or stepped within its
// range; a refused text keeps the stored number). Every row writes only on an operator edit and follows the
// connection's changes. Main thread.
class InterfaceInputConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* networkSection() const { return network_; }
    NetworkInterfaceRow* interfaceRow() const { return interface_; }
    // Null without a multicast group.
    ConnectionMulticastRow* multicastRow() const { return multicast_; }
    FormSection* numberSection() const { return numberSection_; }
    StepperRow* numberRow() const { return number_; }

protected:
    // multicastReady: the handler's join report, for a multicast feed; none
    // shows no group row. numberKey names the stepped field of fields that
    // the section named sectionName holds.
    InterfaceInputConnectionEditor(NetworkModel& networkModel, ConnectionBase& connection, const QString& objectName,
                                   std::optional<std::function<bool()>> multicastReady, std::vector<FormField> fields,
                                   std::string_view numberKey, const QString& sectionName, QWidget* parent);

private:
    ConnectionEnabledSection* enabled_;
    FormSection* network_;
    NetworkInterfaceRow* interface_;
    ConnectionMulticastRow* multicast_ = nullptr;
    FormSection* numberSection_;
    StepperRow* number_;
};

} // namespace kestrin
