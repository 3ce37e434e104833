#pragma once

#include "models/actions/ActionsTarget.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin {

class FormSection;
class PortableSettings;
enum class HorizontalSizeClass;

// The MSC event of one action target: its command, its data bytes as typed
// and the capture button that learns them from the next matching message.
// While capturing, the picker and the field are locked and the field shows
// the capture text. Side by side in the regular layout; in the compact one
// three labelled rows of the target's section (command, data, capture).
// Main thread.
class MIDIActionsEditorMapMSCEvent : public QWidget {
    Q_OBJECT
public:
    MIDIActionsEditorMapMSCEvent(PortableSettings& document, ActionsTarget target, QWidget* parent = nullptr,
                                 bool compact = false);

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
    const bool compact_;
};

// The nine action targets, each with its MSC event: a labelled row per
// target, or in the compact layout a section per target headed by its
// label. Main thread.
class MIDIActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit MIDIActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    // Compact: a section per target; any other class, none included, a row per target.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    bool isCompact() const { return compact_; }
    // In target order.
    const std::vector<MIDIActionsEditorMapMSCEvent*>& events() const { return events_; }
    // The sections shown: one, or one per target in the compact layout.
    const std::vector<FormSection*>& sections() const { return sections_; }

private:
    void build();

    PortableSettings& document_;
    QVBoxLayout* layout_;
    bool compact_ = false;
    std::vector<FormSection*> sections_;
    std::vector<MIDIActionsEditorMapMSCEvent*> events_;
};

} // namespace kestrin
