#pragma once

#include "families/ma3/model/MA3Messages.h"
#include "foundation/LocalizedStringResource.h"
#include "views/connections/ConnectionEditorForm.h"
#include "views/forms/FormRow.h"

#include <QPointer>

class QComboBox;

namespace kestrin {

class ActionsJumpButton;
class ConnectionEnabledSection;
class ConnectionHostRow;
class ConnectionValueRow;
class MA3Connection;
class MultiTextField;
class NumberFieldRow;
class SceneViewModel;

// Where a console version puts a sequence's objects in its OSC addresses,
// as the operator sees it on the console ("14.14.1.6.X").
QString ma3PathHint(MA3Version version);

// What the prefix row says under the prefix as typed: how the console's
// messages will look, or why the prefix cannot be used (then not valid).
struct MA3PrefixCaption {
    LocalizedStringResource text;
    bool valid = true;
};
MA3PrefixCaption ma3PrefixCaption(const QString& prefix, MA3Version version);

// The settings of one grandMA3 connection: enabled, status and name; how
// the console reaches us (the console's host only when we connect out), the
// port (1024-65535) and the jump to the OSC actions; then the console's
// version and OSC prefix, each with what it means under it. Every row writes
// straight into the connection on an operator edit only and follows its
// changes. Main thread.
class MA3ConnectionEditor : public ConnectionEditorForm {
    Q_OBJECT
public:
    MA3ConnectionEditor(MA3Connection& connection, SceneViewModel* scene, QWidget* parent = nullptr);

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    ConnectionValueRow* methodRow() const { return method_; }
    ConnectionHostRow* hostRow() const { return host_; }
    NumberFieldRow* portRow() const { return port_; }
    ActionsJumpButton* actionsJump() const { return actionsJump_; }
    CaptionedRow* versionRow() const { return versionRow_; }
    QComboBox* versionPicker() const { return version_; }
    CaptionedRow* prefixRow() const { return prefixRow_; }
    MultiTextField* prefixField() const { return prefix_; }

private:
    void refresh();

    QPointer<MA3Connection> connection_;
    ConnectionEnabledSection* enabled_;
    ConnectionValueRow* method_;
    ConnectionHostRow* host_;
    NumberFieldRow* port_;
    ActionsJumpButton* actionsJump_ = nullptr;
    CaptionedRow* versionRow_;
    QComboBox* version_;
    CaptionedRow* prefixRow_;
    MultiTextField* prefix_;
};

} // namespace kestrin
