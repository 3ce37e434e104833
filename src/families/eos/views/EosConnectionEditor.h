#pragma once

#include "app/ui/MainInspectorPage.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QComboBox;

namespace kestrin {

class ActionsJumpButton;
class ConnectionEditorPages;
class ConnectionEnabledSection;
class ConnectionHostRow;
class CheckBoxFieldRow;
class ChoiceFieldRow;
class ControlStatusIndicator;
class EosConnection;
class EosConnectionCuePhotoEditorHorizontal;
class EosConnectionCuePhotoTriggers;
class EosConnectionCuePhotoTriggersCompact;
class FormRow;
class FormSection;
class MultiTextField;
class PortableSettings;
class SceneViewModel;

// The settings of one Eos console connection: enabled, status and name; the
// method, host and OSC version with the control link's state; the followed
// cue lists; and the cue photos with their file name and triggers. Every
// control writes straight into the connection on an operator edit only and
// follows its changes; the connection debounces, applies and saves.
// Main thread.
class EosConnectionEditor : public QWidget {
    Q_OBJECT
public:
    // scene opens the actions page from the jump button; document gives the
    // preview its show name and number. Either may be absent.
    EosConnectionEditor(EosConnection& connection, SceneViewModel* scene, PortableSettings* document,
                        QWidget* parent = nullptr);

    void refresh();
    // Compact shows the file name as a link to its page and the triggers as
    // rows with links; any other size class, none included, inline.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    bool isCompact() const { return compact_; }
    ConnectionEditorPages* pages() const { return pages_; }
    QPushButton* fileNameLink() const { return fileNameButton_; }
    EosConnectionCuePhotoTriggersCompact* compactTriggers() const { return compactTriggers_; }

    ConnectionEnabledSection* enabledSection() const { return enabled_; }
    QComboBox* methodPicker() const { return method_; }
    ConnectionHostRow* hostRow() const { return host_; }
    ChoiceFieldRow* oscVersionRow() const { return oscVersion_; }
    ControlStatusIndicator* controlStatus() const { return controlStatus_; }
    // None when the kind leads to no actions.
    ActionsJumpButton* actionsJumpRow() const { return actionsJump_; }
    MultiTextField* cueListsField() const { return cueLists_; }
    CheckBoxFieldRow* cuePhotoRow() const { return cuePhoto_; }
    EosConnectionCuePhotoEditorHorizontal* fileNameEditor() const { return fileName_; }
    EosConnectionCuePhotoTriggers* triggers() const { return triggers_; }

private:
    // Gone when the connection is (a removal racing a redraw): nothing is read.
    QPointer<EosConnection> connection_;
    PortableSettings* document_;
    bool compact_ = false;
    ConnectionEditorPages* pages_;
    FormRow* fileNameLink_;
    QPushButton* fileNameButton_;
    EosConnectionCuePhotoTriggersCompact* compactTriggers_;
    ConnectionEnabledSection* enabled_;
    QComboBox* method_;
    ConnectionHostRow* host_;
    ChoiceFieldRow* oscVersion_;
    ControlStatusIndicator* controlStatus_;
    ActionsJumpButton* actionsJump_ = nullptr;
    MultiTextField* cueLists_;
    CheckBoxFieldRow* cuePhoto_;
    EosConnectionCuePhotoEditorHorizontal* fileName_;
    EosConnectionCuePhotoTriggers* triggers_;
};

} // namespace kestrin
