#pragma once

#include "models/actions/ActionsTarget.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrin {

class PortableSettings;

// The MSC event of one action target: its command, its data bytes as typed
// and the capture button that learns them from the next matching message.
// While capturing, the picker and the field are locked and the field shows
// the capture text. Main thread.
class MIDIActionsEditorMapMSCEvent : public QWidget {
    Q_OBJECT
public:
    MIDIActionsEditorMapMSCEvent(PortableSettings& document, ActionsTarget target, QWidget* parent = nullptr);

    QComboBox* commandPicker() const { return command_; }
    QLineEdit* dataField() const { return data_; }
    QPushButton* captureButton() const { return capture_; }
    void refresh();

private:
    PortableSettings& document_;
    ActionsTarget target_;
    QComboBox* command_;
    QLineEdit* data_;
    QPushButton* capture_;
    const QString capturingText_;
};

// The nine action targets, each with its MSC event. Main thread.
class MIDIActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit MIDIActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    // In target order.
    const std::vector<MIDIActionsEditorMapMSCEvent*>& events() const { return events_; }

private:
    std::vector<MIDIActionsEditorMapMSCEvent*> events_;
};

} // namespace kestrin
