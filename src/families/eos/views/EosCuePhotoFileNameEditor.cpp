#include "families/eos/views/EosCuePhotoFileNameEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/model/EosConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"

#include <QHBoxLayout>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

std::vector<CustomComponent> chips(const std::vector<CuePhotoFileNameComponent>& components) {
    return customComponents(components, [](CuePhotoFileNameComponent c) { return briefLabel(c); });
}
} // namespace

const std::vector<CuePhotoFileNameComponent>& offeredCuePhotoFileNameComponents() {
    using C = CuePhotoFileNameComponent;
    static const std::vector<C> offered{
        C::showName,   C::dateTime,  C::showNumber,     C::listTitle,       C::cueTitle,
        C::qTitle,     C::listNumber, C::cueNumber,     C::action,          C::connectionName,
        C::delimiterHyphen, C::delimiterPeriod, C::delimiterComma, C::delimiterSpace,
    };
    return offered;
}

bool isRemovableCuePhotoFileNameComponent(const std::vector<CuePhotoFileNameComponent>& components,
                                          CuePhotoFileNameComponent component) {
    if (component != CuePhotoFileNameComponent::dateTime && component != CuePhotoFileNameComponent::action)
        return true;
    return std::count(components.begin(), components.end(), component) > 1;
}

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

EosConnectionCuePhotoEditorHorizontal::EosConnectionCuePhotoEditorHorizontal(EosConnection& connection,
                                                                             PortableSettings* document)
    : connection_(&connection), document_(document), clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("cuePhotoFileNameEditor"));
    // The caption, the chips, a gap and the add menu on one line.
    componentsRow_ = new FormRow(text("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_LABEL"));
    componentsRow_->setObjectName(QStringLiteral("cuePhotoFileNameRow"));
    setParent(componentsRow_);
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    strip_ = new CustomComponentEditorHorizontal(line);
    strip_->setObjectName(QStringLiteral("cuePhotoComponentStrip"));
    strip_->isRemovable = [this](const CustomComponent& chip) {
        if (!connection_) return false;
        const auto component = cuePhotoFileNameComponentFromRaw(chip.value);
        return component && isRemovableCuePhotoFileNameComponent(connection_->cuePhotoFileNameComponents(), *component);
    };
    strip_->removeBlock = [this](const CustomComponentEditorHorizontal::Block& block) {
        if (!connection_) return;
        const auto& blocks = strip_->currentBlocks();
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.id == block.id; });
        if (found == blocks.end()) return;
        auto components = connection_->cuePhotoFileNameComponents();
        const auto position = std::size_t(found - blocks.begin());
        if (position >= components.size()) return;
        components.erase(components.begin() + std::ptrdiff_t(position));
        connection_->setCuePhotoFileNameComponents(components);
        layOutChips();
        refresh();
    };
    strip_->replaceComponentsWith = [this](const std::vector<CustomComponent>& ordered) {
        if (!connection_) return;
        std::vector<CuePhotoFileNameComponent> components;
        for (const auto& chip : ordered) {
            const auto component = cuePhotoFileNameComponentFromRaw(chip.value);
            if (!component) return;
            components.push_back(*component);
        }
        // An unchanged order stores nothing and saves nothing.
        connection_->setCuePhotoFileNameComponents(components);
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
    connect(&connection, &ConnectionBase::settingsChanged, this, &EosConnectionCuePhotoEditorHorizontal::refresh);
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

void EosConnectionCuePhotoEditorHorizontal::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    refresh();
}

void EosConnectionCuePhotoEditorHorizontal::layOutChips() {
    if (!connection_) return;
    strip_->setLayout(CustomComponentEditorHorizontal::blocks(chips(connection_->cuePhotoFileNameComponents())));
}

void EosConnectionCuePhotoEditorHorizontal::add(CuePhotoFileNameComponent component) {
    if (!connection_) return;
    connection_->appendCuePhotoFileNameComponent(component);
    layOutChips();
    refresh();
}

void EosConnectionCuePhotoEditorHorizontal::refresh() {
    if (!connection_) return;
    // A list changed elsewhere (a document taken over) lays the chips out anew.
    std::vector<std::int64_t> shown;
    for (const auto& block : strip_->currentBlocks()) shown.push_back(block.customComponent.value);
    std::vector<std::int64_t> stored;
    for (const auto c : connection_->cuePhotoFileNameComponents()) stored.push_back(static_cast<std::int64_t>(c));
    if (shown != stored && !strip_->draggedBlock()) layOutChips();
    strip_->widget()->update();
    if (preview_) preview_->setText(cuePhotoFileNamePreview(*connection_, document_, clock_()));
}

} // namespace kestrin

namespace kestrin {

EosConnectionCuePhotoEditorVertical::EosConnectionCuePhotoEditorVertical(EosConnection& connection,
                                                                         PortableSettings* document, QWidget* parent)
    : QWidget(parent), connection_(&connection), document_(document),
      clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("cuePhotoFileNameEditorVertical"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* caption = FormStyle::captionLabel(this);
    FormStyle::styleCaption(caption, true);
    caption->setText(localized("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_PREVIEW_LABEL"));
    layout->addWidget(caption);
    preview_ = FormStyle::plainLabel({}, this);
    preview_->setObjectName(QStringLiteral("cuePhotoFileNamePreview"));
    preview_->setWordWrap(true);
    layout->addWidget(preview_);
    layout->addSpacing(10);

    addButton_ = new QToolButton(this);
    addButton_->setObjectName(QStringLiteral("addComponentButton"));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton_->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    addButton_->setText(FormStyle::buttonText(localized("COMMON_ADD_COMPONENT_BUTTON_TITLE")));
    addButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(addButton_);
    for (const auto component : offeredCuePhotoFileNameComponents())
        menu->addAction(FormStyle::buttonText(label(component)), this, [this, component] { add(component); });
    addButton_->setMenu(menu);
    layout->addWidget(addButton_, 0, Qt::AlignLeading);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("cuePhotoComponentList"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_, 1);
    // A drag moved a row: the list's new order is the components' new order.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (!rebuilding_) storeListOrder();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateRemoveButton(); });

    remove_ = new QPushButton(FormStyle::buttonText(localized("CONNECTION_EOS_CUE_PHOTO_FILE_NAME_DELETE_BUTTON_TITLE")), this);
    remove_->setObjectName(QStringLiteral("removeComponentButton"));
    connect(remove_, &QPushButton::clicked, this, [this] { remove(list_->currentRow()); });
    layout->addWidget(remove_, 0, Qt::AlignLeading);
    auto* deleteKey = new QAction(list_);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, this, [this] { remove(list_->currentRow()); });
    list_->addAction(deleteKey);

    connect(&connection, &ConnectionBase::settingsChanged, this, &EosConnectionCuePhotoEditorVertical::refresh);
    if (document_)
        connect(document_, &PortableSettings::recordingChanged, this, &EosConnectionCuePhotoEditorVertical::refresh);
    refresh();
}

void EosConnectionCuePhotoEditorVertical::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    refresh();
}

void EosConnectionCuePhotoEditorVertical::refresh() {
    if (!connection_) return;
    const auto& components = connection_->cuePhotoFileNameComponents();
    bool same = list_->count() == int(components.size());
    for (int i = 0; same && i < list_->count(); ++i)
        same = list_->item(i)->data(Qt::UserRole).toLongLong() == static_cast<qlonglong>(components[std::size_t(i)]);
    if (!same) {
        rebuilding_ = true;
        const int current = list_->currentRow();
        list_->clear();
        for (const auto component : components) {
            auto* item = new QListWidgetItem(label(component), list_);
            item->setData(Qt::UserRole, static_cast<qlonglong>(component));
        }
        list_->setCurrentRow(std::min(current, list_->count() - 1));
        rebuilding_ = false;
    }
    updateRemoveButton();
    preview_->setText(cuePhotoFileNamePreview(*connection_, document_, clock_()));
}

bool EosConnectionCuePhotoEditorVertical::canRemove(int position) const {
    if (!connection_) return false;
    const auto& components = connection_->cuePhotoFileNameComponents();
    if (position < 0 || position >= int(components.size())) return false;
    return isRemovableCuePhotoFileNameComponent(components, components[std::size_t(position)]);
}

void EosConnectionCuePhotoEditorVertical::updateRemoveButton() { remove_->setEnabled(canRemove(list_->currentRow())); }

void EosConnectionCuePhotoEditorVertical::remove(int position) {
    if (!connection_) return;
    if (!canRemove(position)) return;
    auto components = connection_->cuePhotoFileNameComponents();
    components.erase(components.begin() + position);
    connection_->setCuePhotoFileNameComponents(components);
    refresh();
}

void EosConnectionCuePhotoEditorVertical::move(int from, int to) {
    if (!connection_) return;
    auto components = connection_->cuePhotoFileNameComponents();
    const int size = int(components.size());
    if (from < 0 || from >= size || to < 0 || to > size) return;
    // Before the destination, as a list's move does.
    const auto moved = components[std::size_t(from)];
    components.erase(components.begin() + from);
    components.insert(components.begin() + (to > from ? to - 1 : to), moved);
    connection_->setCuePhotoFileNameComponents(components);
    refresh();
}

void EosConnectionCuePhotoEditorVertical::add(CuePhotoFileNameComponent component) {
    if (!connection_) return;
    connection_->appendCuePhotoFileNameComponent(component);
    refresh();
}

void EosConnectionCuePhotoEditorVertical::storeListOrder() {
    if (!connection_) return;
    std::vector<CuePhotoFileNameComponent> components;
    for (int i = 0; i < list_->count(); ++i) {
        const auto component = cuePhotoFileNameComponentFromRaw(list_->item(i)->data(Qt::UserRole).toLongLong());
        if (!component) return;
        components.push_back(*component);
    }
    connection_->setCuePhotoFileNameComponents(components);
    refresh();
}

} // namespace kestrin
