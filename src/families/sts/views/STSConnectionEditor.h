#pragma once

#include "views/connections/ConnectionEditorForm.h"

namespace kestrin {

class ChoiceFieldRow;
class ConnectionCueObservationSection;
class ConnectionEnabledSection;
class FormSection;
class NumberFieldRow;
class STSConnection;

// The settings of one STS connection: enabled, status and name; the
// message format and the port (no interface or host: the handler listens
// on the port alone); then, for JSON messages only, the cue states the
// widgets follow (hidden for plain text, the switches keep their values).
// Every row writes straight into the connection on an operator edit only
// and follows its changes; the connection debounces, applies and saves.
// Main thread.
class STSConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    explicit STSConnectionEditor(STSConnection& connection, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    FormSection* receptionSection() const { return reception_; }
    ChoiceFieldRow* methodRow() const { return method_; }
    NumberFieldRow* portRow() const { return port_; }
    ConnectionCueObservationSection* cueObservationSection() const { return cueObservation_; }

private:
    void showObservation(bool json);

    ConnectionEnabledSection* enabled_;
    FormSection* reception_;
    ChoiceFieldRow* method_;
    NumberFieldRow* port_;
    ConnectionCueObservationSection* cueObservation_;
};

} // namespace kestrin
