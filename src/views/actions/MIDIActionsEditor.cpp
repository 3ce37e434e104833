#include "views/actions/MIDIActionsEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/connections/midi/MSCCommand.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin {

namespace {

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

QFont monospaced(QFont font) {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

MIDIActionsEditorMapMSCEvent::MIDIActionsEditorMapMSCEvent(PortableSettings& document, ActionsTarget target,
                                                           QWidget* parent)
    : QWidget(parent), document_(document), target_(target),
      capturingText_(localized("ACTIONS_COMMON_MIDI_LIST_CAPTURE_ACTIVE_PLACEHOLDER")) {
    setObjectName("midiActionsEvent");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    command_ = new QComboBox(this);
    command_->setObjectName("midiActionsCommandPicker");
    command_->setAccessibleName(localized("ACTIONS_COMMON_MIDI_LIST_COMMAND_LABEL"));
    for (const auto& section : MSCCommands::actionSections()) {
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
    row->addWidget(command_);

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
    data_->setFixedWidth(160);
    // Kept exactly as typed; the processor reads the bytes.
    connect(data_, &QLineEdit::textEdited, this, [this](const QString& text) {
        document_.editActions([&](ActionsSettings& a) {
            if (auto* map = mapIn(a, target_); map && !map->capturing) map->dataString = text;
        });
    });
    dataRow->addWidget(prefix);
    dataRow->addWidget(data_);
    row->addWidget(data);

    capture_ = new QPushButton(this);
    capture_->setObjectName("midiActionsCaptureButton");
    capture_->setMinimumWidth(60);
    connect(capture_, &QPushButton::clicked, this, [this] {
        document_.editActions([&](ActionsSettings& a) {
            if (auto* map = mapIn(a, target_)) map->capturing = !map->capturing;
        });
    });
    row->addWidget(capture_);
    row->addStretch(1);
    connect(&document_, &PortableSettings::actionsChanged, this, &MIDIActionsEditorMapMSCEvent::refresh);
    refresh();
}

void MIDIActionsEditorMapMSCEvent::refresh() {
    const auto* map = mapIn(document_.actions(), target_);
    if (!map) return;
    {
        const QSignalBlocker blocker(command_);
        command_->setCurrentIndex(command_->findData(int(map->command)));
    }
    const QString shown = map->capturing ? capturingText_ : map->dataString;
    if (data_->text() != shown) data_->setText(shown);
    const bool none = map->command == MSCCommand::none;
    command_->setEnabled(!map->capturing);
    data_->setEnabled(!map->capturing && !none);
    capture_->setEnabled(!none);
    capture_->setText(localized(map->capturing ? "ACTIONS_COMMON_MIDI_LIST_CAPTURE_STOP_BUTTON_TITLE"
                                               : "ACTIONS_COMMON_MIDI_LIST_CAPTURE_BUTTON_TITLE"));
}

MIDIActionsEditor::MIDIActionsEditor(PortableSettings& document, QWidget* parent) : QWidget(parent) {
    setObjectName("midiActionsEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new FormSection(QString(), this);
    for (const auto& map : document.actions().midiMaps) {
        auto* event = new MIDIActionsEditorMapMSCEvent(document, map.target);
        section->addRow(new AdaptiveLabeledContent(localized(labelKey(map.target)), event));
        events_.push_back(event);
    }
    layout->addWidget(section);
}

} // namespace kestrin
