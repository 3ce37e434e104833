#pragma once

#include "models/network/midi/MSCCommand.h"
#include "models/network/midi/MSCCommandFormat.h"
#include "models/network/midi/MSCDeviceID.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

class QLabel;

namespace kestrin {

class ChoiceFieldRow;
class ConnectionBase;

// The three MIDI Show Control filters of a connection, each bound to the
// family's own filter value.
struct MSCFilterBindings {
    Binding<MSCDeviceID> deviceId;
    Binding<MSCCommandFormat> commandFormat;
    Binding<MSCCommand> command;
};

// The filters a connection takes MIDI Show Control messages by: device id
// (all, then 0-126), command format (all and all types, then one group per
// kind of equipment) and command (all, then the standard's two ranges; never
// none). Only a choice the operator makes writes; a stored value no entry
// has selects none. Main thread.
class ConnectionMSCFilterSection : public FormSection {
    Q_OBJECT
public:
    ConnectionMSCFilterSection(MSCFilterBindings filters, ConnectionBase& connection, QWidget* parent = nullptr);
    ChoiceFieldRow* deviceIdRow() const { return deviceId_; }
    ChoiceFieldRow* commandFormatRow() const { return commandFormat_; }
    ChoiceFieldRow* commandRow() const { return command_; }

    // The section's footer, to stand under it.
    static QLabel* makeFooter();

private:
    ChoiceFieldRow* deviceId_;
    ChoiceFieldRow* commandFormat_;
    ChoiceFieldRow* command_;
};

} // namespace kestrin
