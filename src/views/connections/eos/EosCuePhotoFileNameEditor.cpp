/*
 * Edits the list of components that make up a photo's file name, as a strip of chips with an add
 * menu and a live preview. The connection holds the real list; the strip is a view of it. Adding
 * and removing store the new list first, then lay out the chips and refresh the preview, while a
 * drag has already moved the chips and only stores their order. Changes from elsewhere come in
 * through refresh(), which compares strip and store.
 */
#include "views/connections/eos/EosCuePhotoFileNameEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/connections/eos/EosConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

// A chip shows the brief label, while the add menu shows the full one. The chip's value is the
// component's raw number, which the callbacks below turn back into a component.
std::vector<CustomComponent> chips(const std::vector<CuePhotoFileNameComponent>& components) {
    return customComponents(components, [](CuePhotoFileNameComponent c) { return briefLabel(c); });
}
} // namespace

// The order here is the order of the add menu. The list is built on the first call and then
// shared, so the returned reference stays valid.
const std::vector<CuePhotoFileNameComponent>& offeredCuePhotoFileNameComponents() {
    using C = CuePhotoFileNameComponent;
    static const std::vector<C> offered{
        C::showName,   C::dateTime,  C::showNumber,     C::listTitle,       C::cueTitle,
        C::qTitle,     C::listNumber, C::cueNumber,     C::action,          C::connectionName,
        C::delimiterHyphen, C::delimiterPeriod, C::delimiterComma, C::delimiterSpace,
    };
    return offered;
}

// Date-time and action must each stay in the name at least once; the rest can go freely. With
// date-time, action, date-time in the list, either date-time can be removed because its count is
// 2, but the action cannot because its count is 1.
bool isRemovableCuePhotoFileNameComponent(const std::vector<CuePhotoFileNameComponent>& components,
                                          CuePhotoFileNameComponent component) {
    if (component != CuePhotoFileNameComponent::dateTime && component != CuePhotoFileNameComponent::action)
        return true;
    return std::count(components.begin(), components.end(), component) > 1;
}

// Runs the connection's own naming code on fixed sample values, so the preview follows the same
// rules as that code. Without a document the show name and number stay as a new CuePhotoNameSource
// has them.
QString cuePhotoFileNamePreview(const EosConnection& connection, const PortableSettings* document,
                                const QDateTime& date) {
    CuePhotoNameSource show;
    if (document) {
        const auto& recording = document->recording();
        show.showName = recording.showName;
        show.showNumberText = recording.showNumberText();
    }
    return connection.cuePhotoFileName(show, 1, QStringLiteral("1"), CuePhotoCueListTrigger::Action::complete, date);
}

// The connection is kept by reference and has to outlive the editor; the document may be null. The
// clock starts as the system time and can be replaced with setClock().
EosConnectionCuePhotoEditorHorizontal::EosConnectionCuePhotoEditorHorizontal(EosConnection& connection,
                                                                             PortableSettings* document)
    : connection_(connection), document_(document), clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("cuePhotoFileNameEditor"));
    // The caption, the chips, a gap and the add menu on one line.
    componentsRow_ = new FormRow(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_LABEL"));
    componentsRow_->setObjectName(QStringLiteral("cuePhotoFileNameRow"));
    // The editor becomes a child of its first row, so Qt deletes it together with that row.
    setParent(componentsRow_);
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    strip_ = new CustomComponentEditorHorizontal(line);
    strip_->setObjectName(QStringLiteral("cuePhotoComponentStrip"));
    // Checked against the stored list on each call, so the answer changes as duplicates come and
    // go. A value that is no known component counts as not removable.
    strip_->isRemovable = [this](const CustomComponent& chip) {
        const auto component = cuePhotoFileNameComponentFromRaw(chip.value);
        return component && isRemovableCuePhotoFileNameComponent(connection_.cuePhotoFileNameComponents(), *component);
    };
    // The same component can occur twice, so the chip is found by its block id and its position is
    // used to erase from the stored list. With name, hyphen, number, hyphen, removing the last
    // chip erases index 3 and leaves the first hyphen. This relies on strip and store having the
    // same order.
    strip_->removeBlock = [this](const CustomComponentEditorHorizontal::Block& block) {
        const auto& blocks = strip_->currentBlocks();
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.id == block.id; });
        if (found == blocks.end()) return;
        auto components = connection_.cuePhotoFileNameComponents();
        const auto position = std::size_t(found - blocks.begin());
        // If the strip is longer than the stored list, the index has no counterpart there and
        // nothing is removed.
        if (position >= components.size()) return;
        components.erase(components.begin() + std::ptrdiff_t(position));
        connection_.setCuePhotoFileNameComponents(components);
        layOutChips();
        refresh();
    };
    strip_->replaceComponentsWith = [this](const std::vector<CustomComponent>& ordered) {
        std::vector<CuePhotoFileNameComponent> components;
        for (const auto& chip : ordered) {
            const auto component = cuePhotoFileNameComponentFromRaw(chip.value);
            // One unknown value drops the whole new order before anything is stored, so a
            // component is not silently lost.
            if (!component) return;
            components.push_back(*component);
        }
        // An unchanged order stores nothing and saves nothing.
        connection_.setCuePhotoFileNameComponents(components);
        refresh();
    };
    // Room for a few chips however narrow the form.
    strip_->setMinimumWidth(200);
    lineLayout->addWidget(strip_, 1);
    addButton_ = new QToolButton(line);
    addButton_->setObjectName(QStringLiteral("addComponentButton"));
    addButton_->setText(QStringLiteral("+"));
    addButton_->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    addButton_->setAccessibleName(text("COMMON_ADD_COMPONENT_BUTTON_TITLE"));
    // The button has no action of its own; pressing it opens the menu at once.
    addButton_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(addButton_);
    for (const auto component : offeredCuePhotoFileNameComponents()) {
        // Every label is the application's own; the menu still shows it as it stands.
        menu_->addAction(FormStyle::buttonText(label(component)), this, [this, component] { add(component); });
    }
    addButton_->setMenu(menu_);
    lineLayout->addWidget(addButton_);
    componentsRow_->setContent(line);

    previewRow_ = new FormRow(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_PREVIEW_LABEL"));
    previewRow_->setObjectName(QStringLiteral("cuePhotoFileNamePreviewRow"));
    preview_ = FormStyle::plainLabel({}, previewRow_);
    preview_->setObjectName(QStringLiteral("cuePhotoFileNamePreview"));
    preview_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    preview_->setWordWrap(true);
    previewRow_->setContent(preview_);

    // The chips are laid out when the editor is made and after its own adds
    // and removes; a drag moves them itself.
    layOutChips();
    // With the editor as receiver, Qt drops these connections when it is destroyed. The second one
    // is made only if there is a document, whose show name and number go into the preview.
    connect(&connection_, &ConnectionBase::settingsChanged, this, &EosConnectionCuePhotoEditorHorizontal::refresh);
    if (document_) connect(document_, &PortableSettings::recordingChanged, this, &EosConnectionCuePhotoEditorHorizontal::refresh);
    refresh();
}

void EosConnectionCuePhotoEditorHorizontal::addTo(FormSection& section) {
    section.addRow(componentsRow_);
    if (previewRow_) section.addRow(previewRow_);
}

void EosConnectionCuePhotoEditorHorizontal::setEnabled(bool enabled) {
    componentsRow_->setEnabled(enabled);
    if (previewRow_) previewRow_->setEnabled(enabled);
}

// Replaces the time source of the preview and applies it at once. The function must not be empty,
// since refresh() calls it straight away.
void EosConnectionCuePhotoEditorHorizontal::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    refresh();
}

void EosConnectionCuePhotoEditorHorizontal::layOutChips() {
    strip_->setLayout(CustomComponentEditorHorizontal::blocks(chips(connection_.cuePhotoFileNameComponents())));
}

// The new component goes to the end of the list. The chips have to be laid out again here because
// the strip knows nothing of the menu.
void EosConnectionCuePhotoEditorHorizontal::add(CuePhotoFileNameComponent component) {
    connection_.appendCuePhotoFileNameComponent(component);
    layOutChips();
    refresh();
}

void EosConnectionCuePhotoEditorHorizontal::refresh() {
    // A list changed elsewhere (a document taken over) lays the chips out anew.
    std::vector<std::int64_t> shown;
    // Strip and store are compared as raw numbers, order included, so the same components in
    // another order count as a change.
    for (const auto& block : strip_->currentBlocks()) shown.push_back(block.customComponent.value);
    std::vector<std::int64_t> stored;
    for (const auto c : connection_.cuePhotoFileNameComponents()) stored.push_back(static_cast<std::int64_t>(c));
    // During a drag the strip may differ from the store until the drop, and a new layout would
    // take the chip from under the pointer. The preview is still updated.
    if (shown != stored && !strip_->draggedBlock()) layOutChips();
    strip_->widget()->update();
    if (preview_) preview_->setText(cuePhotoFileNamePreview(connection_, document_, clock_()));
}

} // namespace kestrin
