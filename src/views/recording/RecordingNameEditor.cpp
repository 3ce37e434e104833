#include "views/recording/RecordingNameEditor.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/CustomComponentEditorHorizontal.h"
#include "views/forms/FormRow.h"
#include "views/capture/CaptureDeviceLists.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

bool isFileNameComponent(const CustomComponent& component) {
    return fileNameComponentFromRaw(component.value).has_value();
}

std::vector<CustomComponent> chipsOf(const std::vector<FileNameComponent>& components) {
    return customComponents(components, [](FileNameComponent c) { return labelBrief(c); });
}

} // namespace

QString fullLabel(FileNameComponent component) {
    switch (component) {
    case FileNameComponent::showName: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_FULL_SHOW_NAME");
    case FileNameComponent::dateTime: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_FULL_DATETIME");
    case FileNameComponent::showNumber: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_FULL_SHOW_NUMBER");
    case FileNameComponent::delimiterHyphen: return text("COMMON_COMPONENT_FULL_HYPHEN");
    case FileNameComponent::delimiterPeriod: return text("COMMON_COMPONENT_FULL_PERIOD");
    case FileNameComponent::delimiterComma: return text("COMMON_COMPONENT_FULL_COMMA");
    case FileNameComponent::delimiterSpace: return text("COMMON_COMPONENT_FULL_SPACE");
    }
    return {};
}

QString labelBrief(FileNameComponent component) {
    switch (component) {
    case FileNameComponent::showName: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_BRIEF_SHOW_NAME");
    case FileNameComponent::dateTime: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_BRIEF_DATETIME");
    case FileNameComponent::showNumber: return text("SETTINGS_RECORDING_FILE_NAME_COMPONENT_BRIEF_SHOW_NUMBER");
    case FileNameComponent::delimiterHyphen: return text("COMMON_COMPONENT_BRIEF_HYPHEN");
    case FileNameComponent::delimiterPeriod: return text("COMMON_COMPONENT_BRIEF_PERIOD");
    case FileNameComponent::delimiterComma: return text("COMMON_COMPONENT_BRIEF_COMMA");
    case FileNameComponent::delimiterSpace: return text("COMMON_COMPONENT_BRIEF_SPACE");
    }
    return {};
}

const std::vector<FileNameComponent>& allFileNameComponents() {
    static const std::vector<FileNameComponent> all{
        FileNameComponent::showName,        FileNameComponent::dateTime,       FileNameComponent::showNumber,
        FileNameComponent::delimiterHyphen, FileNameComponent::delimiterPeriod, FileNameComponent::delimiterComma,
        FileNameComponent::delimiterSpace,
    };
    return all;
}

RecordingNameEditorHorizontal::RecordingNameEditorHorizontal(PortableSettings& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName("recordingNameEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout();
    line->addWidget(new QLabel(text("SETTINGS_RECORDING_FILE_NAME_LABEL"), this));
    chips_ = new CustomComponentEditorHorizontal(this);
    chips_->setObjectName("fileNameChips");
    chips_->setFixedHeight(int(CustomComponentEditorHorizontal::rowHeight));
    line->addWidget(chips_, 1);
    add_ = new QToolButton(this);
    add_->setObjectName("fileNameAddButton");
    add_->setAccessibleName(text("SETTINGS_RECORDING_FILE_NAME_ADD_BUTTON_TITLE"));
    add_->setToolTip(add_->accessibleName());
    add_->setIcon(QIcon(recordingSymbol(AppSymbol::commonAdd, palette().color(QPalette::Text),
                                                      QSize(16, 16))));
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu_ = new QMenu(add_);
    for (const FileNameComponent component : allFileNameComponents()) {
        QAction* action = menu_->addAction(fullLabel(component));
        action->setData(static_cast<int>(component));
        connect(action, &QAction::triggered, this, [this, component] { appendComponent(component); });
    }
    add_->setMenu(menu_);
    line->addWidget(add_);
    layout->addLayout(line);
    preview_ = new QLabel(this);
    preview_->setObjectName("fileNamePreview");
    preview_->setTextFormat(Qt::PlainText);
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A row of the form around the editor, its label in the form's column.
    layout->addWidget(new AdaptiveLabeledContent(text("SETTINGS_RECORDING_FILE_NAME_PREVIEW_LABEL"), preview_, this));

    chips_->isRemovable = [this](const CustomComponent& component) {
        const auto parsed = fileNameComponentFromRaw(component.value);
        if (!parsed) return false;
        if (*parsed != FileNameComponent::dateTime) return true;
        const auto& list = document_.recording().fileNameComponents;
        return std::count(list.begin(), list.end(), FileNameComponent::dateTime) > 1;
    };
    chips_->removeBlock = [this](const CustomComponentEditorHorizontal::Block& block) {
        const auto& blocks = chips_->currentBlocks();
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) {
            return b.id == block.id && b.location == block.location;
        });
        if (found == blocks.end()) return;
        auto components = document_.recording().fileNameComponents;
        const auto index = std::size_t(found - blocks.begin());
        if (index >= components.size()) return;
        components.erase(components.begin() + std::ptrdiff_t(index));
        store(std::move(components));
        refreshBlocks();
    };
    chips_->replaceComponentsWith = [this](const std::vector<CustomComponent>& components) {
        if (!std::all_of(components.begin(), components.end(), isFileNameComponent)) return;
        store(componentValues<FileNameComponent>(components));
    };
    // Another show, or the show name and number edited elsewhere.
    connect(&document_, &PortableSettings::recordingChanged, this, &RecordingNameEditorHorizontal::refresh);
    refreshBlocks();
    refresh();
}

void RecordingNameEditorHorizontal::appendComponent(FileNameComponent component) {
    Recording recording = document_.recording();
    recording.appendFileNameComponent(component);
    document_.setRecording(std::move(recording));
    refreshBlocks();
}

QString RecordingNameEditorHorizontal::fileNamePreview() const {
    // An emptied pattern names nothing yet; the recording falls back only when it starts.
    const Recording& recording = document_.recording();
    if (recording.fileNameComponents.empty()) return {};
    return recording.fileName(QDateTime::currentDateTime(), false);
}

void RecordingNameEditorHorizontal::store(std::vector<FileNameComponent> components) {
    if (components == document_.recording().fileNameComponents) return;
    Recording recording = document_.recording();
    recording.fileNameComponents = std::move(components);
    document_.setRecording(std::move(recording));
}

void RecordingNameEditorHorizontal::refreshBlocks() {
    chips_->setLayout(CustomComponentEditorHorizontal::blocks(chipsOf(document_.recording().fileNameComponents)));
}

void RecordingNameEditorHorizontal::refresh() {
    // A list changed elsewhere is laid out anew; the editor's own drag has
    // already placed its chips.
    std::vector<CustomComponent> shown;
    for (const auto& block : chips_->currentBlocks()) shown.push_back(block.customComponent);
    if (!chips_->draggedBlock() && shown != chipsOf(document_.recording().fileNameComponents)) refreshBlocks();
    preview_->setText(fileNamePreview());
}

} // namespace kestrin
