/*
 * Shows one MSC event editor for each entry of the document's midiMaps and writes edits straight
 * back to the document. The controls are a view only: a user's change goes through editActions,
 * and refresh copies the document's values into the controls when actionsChanged arrives. Event
 * widgets find their map by target on each access and keep no pointer into the list. The widgets
 * are built in the editor's constructor and again when the layout changes between regular and
 * compact, not when the settings change.
 */
#include "views/actions/MIDIActionsEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/midi/MSCCommand.h"
#include "models/settings/PortableSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/forms/FormRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

// Gives a pointer into the settings passed in, good only while their list stays as it is, so
// callers look it up anew for each edit. The first map with the target wins; null means there is
// none, and callers check for that.
MIDIActionsMap* mapIn(ActionsSettings& actions, ActionsTarget target) {
    for (auto& map : actions.midiMaps)
        if (map.target == target) return &map;
    return nullptr;
}

const MIDIActionsMap* mapIn(const ActionsSettings& actions, ActionsTarget target) {
    for (const auto& map : actions.midiMaps)
        if (map.target == target) return &map;
    return nullptr;
}

// The style hint steers Qt to another fixed-width font where the named family is not installed.
QFont monospaced(QFont font) {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

MIDIActionsEditorMapMSCEvent::MIDIActionsEditorMapMSCEvent(PortableSettings& document, ActionsTarget target,
                                                           QWidget* parent, bool compact)
    : QWidget(parent), document_(document), target_(target),
      capturingText_(localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_ACTIVE_PLACEHOLDER")), compact_(compact) {
    setObjectName("midiActionsEvent");
    // The cast gives both branches one type, so the code below can fill either layout through row.
    QBoxLayout* row = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Side by side, or each under its own label.
    const auto place = [&](const char* label, QWidget* control) {
        if (compact)
            row->addWidget(new AdaptiveLabeledContent(localized(label), control));
        else
            row->addWidget(control);
    };
    command_ = new QComboBox(this);
    command_->setObjectName("midiActionsCommandPicker");
    command_->setAccessibleName(localized("ACTIONS_COMMON_MIDI_LIST_COMMAND_LABEL"));
    for (const auto& section : MSCCommands::actionSections()) {
        // A separator takes an index of its own, so a position in the list is not a command. After
        // a first section of one command at index 0, the separator is 1 and the next command 2.
        // That is why the command's number is stored as item data and looked up by it.
        if (command_->count() > 0) command_->insertSeparator(command_->count());
        for (const MSCCommand command : section) command_->addItem(mscCommandLabel(command), int(command));
    }
    connect(command_, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        const auto command = static_cast<MSCCommand>(command_->itemData(index).toInt());
        document_.editActions([&](ActionsSettings& a) {
            if (auto* map = mapIn(a, target_)) map->command = command;
        });
    });
    place("ACTIONS_COMMON_MIDI_LIST_COMMAND_LABEL", command_);

    auto* data = new QWidget(this);
    auto* dataRow = new QHBoxLayout(data);
    dataRow->setContentsMargins(0, 0, 0, 0);
    dataRow->setSpacing(2);
    auto* prefix = new QLabel(QStringLiteral("0x"), data);
    prefix->setFont(monospaced(prefix->font()));
    data_ = new QLineEdit(data);
    data_->setObjectName("midiActionsDataField");
    data_->setFont(monospaced(data_->font()));
    data_->setPlaceholderText(localized("ACTIONS_COMMON_MIDI_LIST_DATA_PLACEHOLDER"));
    data_->setAccessibleName(localized("ACTIONS_COMMON_MIDI_LIST_DATA_LABEL"));
    if (compact)
        data_->setMaximumWidth(160);
    else
        data_->setFixedWidth(160);
    // Kept exactly as typed; the processor reads the bytes.
    connect(data_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from typing, not from setText, so the capture text that refresh puts in
        // the field does not end up in dataString. The capturing check keeps typed text out too
        // while a capture runs.
        document_.editActions([&](ActionsSettings& a) {
            if (auto* map = mapIn(a, target_); map && !map->capturing) map->dataString = text;
        });
    });
    dataRow->addWidget(prefix);
    if (compact) {
        // As wide as the row lets it, up to its maximum.
        data_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        dataRow->addWidget(data_, 1);
        dataRow->addStretch(0);
    } else {
        dataRow->addWidget(data_);
    }
    place("ACTIONS_COMMON_MIDI_LIST_DATA_LABEL", data);

    capture_ = new QPushButton(this);
    capture_->setObjectName("midiActionsCaptureButton");
    // At least 60 and as wide as its widest title: a squeezed row never
    // clips it, and the column stays put when the title changes.
    int captureWidth = 60;
    for (const char* title : {compact ? "ACTIONS_COMMON_MIDI_LIST_CAPTURE_START_BUTTON_TITLE"
                                      : "ACTIONS_COMMON_MIDI_LIST_CAPTURE_BUTTON_TITLE",
                              "ACTIONS_COMMON_MIDI_LIST_CAPTURE_STOP_BUTTON_TITLE"}) {
        // sizeHint depends on the current text, so each title is set just to be measured. Hints of
        // 72 and 58 give a width of 72; refresh sets the title that applies.
        capture_->setText(localized(title));
        captureWidth = std::max(captureWidth, capture_->sizeHint().width());
    }
    capture_->setMinimumWidth(captureWidth);
    // At its own width, at the row's leading edge.
    if (compact) capture_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(capture_, &QPushButton::clicked, this, [this] {
        // One button both starts and stops: only the stored flag flips here, and the title and the
        // locks follow in refresh.
        document_.editActions([&](ActionsSettings& a) {
            if (auto* map = mapIn(a, target_)) map->capturing = !map->capturing;
        });
    });
    place("ACTIONS_COMMON_MIDI_LIST_CAPTURE_LABEL", capture_);
    // Takes up the spare width, so the controls stay together at the leading edge.
    if (!compact) row->addStretch(1);
    connect(&document_, &PortableSettings::actionsChanged, this, &MIDIActionsEditorMapMSCEvent::refresh);
    // Comes last because it writes to all three controls.
    refresh();
}

void MIDIActionsEditorMapMSCEvent::refresh() {
    const auto* map = mapIn(document_.actions(), target_);
    // Without a map for the target the controls keep what they last showed.
    if (!map) return;
    {
        const QSignalBlocker blocker(command_);
        // A command that is not in the list gives -1, which leaves the picker with no selection.
        command_->setCurrentIndex(command_->findData(int(map->command)));
    }
    const QString shown = map->capturing ? capturingText_ : map->dataString;
    // Setting the text moves the cursor to the end, so an equal text is left alone; otherwise
    // typing in the middle of the field would lose its place with each change.
    if (data_->text() != shown) {
        data_->setText(shown);
        // Read from its start when it is wider than the field.
        if (map->capturing) data_->setCursorPosition(0);
    }
    // The command none takes no data and cannot start a capture. With another command, the button
    // is the one control left enabled while capturing, so the capture can be stopped.
    const bool none = map->command == MSCCommand::none;
    command_->setEnabled(!map->capturing);
    data_->setEnabled(!map->capturing && !none);
    capture_->setEnabled(!none);
    capture_->setText(localized(map->capturing ? "ACTIONS_COMMON_MIDI_LIST_CAPTURE_STOP_BUTTON_TITLE"
                                : compact_     ? "ACTIONS_COMMON_MIDI_LIST_CAPTURE_START_BUTTON_TITLE"
                                               : "ACTIONS_COMMON_MIDI_LIST_CAPTURE_BUTTON_TITLE"));
}

MIDIActionsEditor::MIDIActionsEditor(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("midiActionsEditor");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
}

void MIDIActionsEditor::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    // An empty sizeClass is not equal to compact and so counts as regular. The widgets are rebuilt
    // only when the answer changes, since a rebuild loses focus and cursor.
    const bool compact = sizeClass == HorizontalSizeClass::compact;
    if (compact == compact_) return;
    compact_ = compact;
    build();
}

// Replaces all sections and events, so pointers taken earlier from sections() or events() must not
// be used afterwards. The old widgets go by deleteLater, once control is back in the event loop.
void MIDIActionsEditor::build() {
    for (auto* section : sections_) {
        layout_->removeWidget(section);
        section->deleteLater();
    }
    sections_.clear();
    events_.clear();
    if (!compact_) sections_.push_back(new FormSection(QString(), this));
    // Three maps give three sections of one event each in the compact layout, but one section with
    // three rows in the regular one. That single section is made before the loop, so front() has
    // something to return.
    for (const auto& map : document_.actions().midiMaps) {
        const QString label = localized(labelKey(map.target));
        if (compact_) {
            sections_.push_back(new FormSection(label, this));
            auto* event = new MIDIActionsEditorMapMSCEvent(document_, map.target, nullptr, true);
            sections_.back()->addWidget(event);
            events_.push_back(event);
        } else {
            auto* event = new MIDIActionsEditorMapMSCEvent(document_, map.target);
            sections_.front()->addRow(new AdaptiveLabeledContent(label, event));
            events_.push_back(event);
        }
    }
    for (auto* section : sections_) layout_->addWidget(section);
}

} // namespace kestrin
