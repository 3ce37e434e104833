#include "views/settings/connections/SettingsConnections.h"

#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsViewAlert.h"
#include "foundation/AppShortcut.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/Connection.h"
#include "models/network/NetworkTexts.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditors.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/SecondaryClick.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/ConnectionsListItem.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/ConnectionsDiscovery.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

Connection* findConnection(const PortableSettings& document, const QUuid& id) {
    for (const auto& entry : document.connections())
        if (entry.connection && entry.connection->id() == id) return entry.connection.get();
    return nullptr;
}

// Those whose id is listed, in document order.
std::vector<QUuid> inListOrder(const PortableSettings& document, const std::set<QUuid>& ids) {
    std::vector<QUuid> ordered;
    for (const auto& entry : document.connections())
        if (entry.connection && ids.count(entry.connection->id())) ordered.push_back(entry.connection->id());
    return ordered;
}

// The selection becomes exactly the copies; nothing changes when none was made.
void duplicateAndSelect(SceneViewModel& scene, PortableSettings& document, const std::set<QUuid>& ids) {
    if (ids.empty()) return;
    const auto copies = document.duplicateConnections(ids);
    if (copies.empty()) return;
    std::set<SettingsConnectionsItem> items;
    for (const auto& id : copies) items.insert(SettingsConnectionsItem::connection(id));
    scene.setSettingsConnectionsItems(std::move(items));
}

// A symbol-only button: its spoken name is for screen readers, never a hover text.
QToolButton* symbolButton(AppSymbol symbol, const QString& spoken, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(ConnectionStatusStyle::symbol(symbol, parent->palette().color(QPalette::ButtonText),
                                                        QSize(16, 16))));
    button->setAccessibleName(spoken);
    button->setAutoRaise(true);
    return button;
}

QFont headingFont(QFont font) {
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    return font;
}

} // namespace

// ---- List view ----

ConnectionsListView::ConnectionsListView(QWidget* parent) : QListWidget(parent) {
    setObjectName("settingsConnectionsList");
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    SecondaryClick::keepSelection(*this);
    setFrameShape(QFrame::NoFrame);
}

void ConnectionsListView::dropEvent(QDropEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListWidget::dropEvent(event);
}

std::vector<QUuid> ConnectionsListView::rowIds() const {
    std::vector<QUuid> ids;
    for (int i = 0; i < count(); ++i) ids.push_back(item(i)->data(Qt::UserRole).toUuid());
    return ids;
}

bool ConnectionsListView::dropMimeData(int index, const QMimeData* data, Qt::DropAction) {
    const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    if (!data || !data->hasFormat(format)) return false;
    const std::vector<QUuid> shown = rowIds();
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    std::set<QUuid> dropped;
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok) return false;
        const QUuid id = roles.value(Qt::UserRole).toUuid();
        if (std::find(shown.begin(), shown.end(), id) != shown.end()) dropped.insert(id);
    }
    if (dropped.empty()) return false;
    const QUuid before = index >= 0 && index < count() ? shown[static_cast<std::size_t>(index)] : QUuid();
    // Before one of themselves: they stay where they are.
    if (dropped.count(before)) return false;
    // The dropped rows keep their order among themselves.
    std::vector<QUuid> moving;
    for (const auto& id : shown)
        if (dropped.count(id)) moving.push_back(id);
    Q_EMIT rowsDropped(moving, before);
    return false;
}

// ---- List ----

SettingsConnections::SettingsConnections(SceneViewModel& scene, PortableSettings& document, RecordingModel* recording,
                                         QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), recording_(recording) {
    setObjectName("settingsConnections");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 0);
    auto* title = SettingsPages::listTitle(SettingsRootItem::connections, this);
    title->setObjectName("settingsConnectionsTitle");
    bar->addWidget(title, 1);
    sortAscending_ = symbolButton(AppSymbol::commonSortAscending, text("CONNECTION_COMMON_LIST_SORT_ASCENDING_HELP"),
                                  "sortAscendingButton", this);
    sortDescending_ = symbolButton(AppSymbol::commonSortDescending,
                                   text("CONNECTION_COMMON_LIST_SORT_DESCENDING_HELP"), "sortDescendingButton", this);
    addDiscovered_ = new AddDiscoveredConnectionButton(scene_, document_, this);
    addDiscovered_->setAutoRaise(true);
    add_ = new AddConnectionButton(scene_, document_, this);
    add_->setAutoRaise(true);
    for (QWidget* control : {static_cast<QWidget*>(sortAscending_), static_cast<QWidget*>(sortDescending_),
                             static_cast<QWidget*>(addDiscovered_), static_cast<QWidget*>(add_)})
        bar->addWidget(control);
    layout->addLayout(bar);
    // The menu buttons read as symbols, like the others of the bar.
    for (QToolButton* menuButton : {static_cast<QToolButton*>(addDiscovered_), static_cast<QToolButton*>(add_)})
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    list_ = new ConnectionsListView(this);
    list_->setAccessibleName(title->text());
    layout->addWidget(list_, 1);

    connect(sortAscending_, &QToolButton::clicked, this, [this] { document_.sortConnectionsByName(true); });
    connect(sortDescending_, &QToolButton::clicked, this, [this] { document_.sortConnectionsByName(false); });
    // Both wait for the drop to end: the list's model is still in the middle of it.
    connect(list_, &ConnectionsListView::rowsDropped, this, [this](const std::vector<QUuid>& moving, const QUuid& before) {
        QMetaObject::invokeMethod(this, [this, moving, before] { applyDrop(moving, before); }, Qt::QueuedConnection);
    });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (updating_ || orderPending_) return;
        orderPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                orderPending_ = false;
                applyOrder(list_->rowIds());
            },
            Qt::QueuedConnection);
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        std::set<SettingsConnectionsItem> items;
        for (const QListWidgetItem* row : list_->selectedItems())
            items.insert(SettingsConnectionsItem::connection(row->data(Qt::UserRole).toUuid()));
        scene_.setSettingsConnectionsItems(std::move(items));
    });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* row = list_->itemAt(at);
        if (!row) return;
        QMenu* menu = makeRowMenu(list_->row(row), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(at));
    });
    connect(&document_, &PortableSettings::connectionsChanged, this, &SettingsConnections::rebuild);
    connect(&scene_, &SceneViewModel::settingsConnectionsItemsChanged, this, &SettingsConnections::showSelection);
    if (recording_)
        connect(&recording_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsConnections::updateEnabled);
    rebuild();
    updateEnabled();
}

bool SettingsConnections::busy() const {
    return recording_ && recording_->view().recordingButtonState() != RecordButtonState::stopped;
}

void SettingsConnections::updateEnabled() {
    const bool enabled = !busy();
    for (QWidget* control : {static_cast<QWidget*>(sortAscending_), static_cast<QWidget*>(sortDescending_),
                             static_cast<QWidget*>(addDiscovered_), static_cast<QWidget*>(add_)})
        control->setEnabled(enabled);
}

ConnectionsListItem* SettingsConnections::rowItem(int row) const {
    return qobject_cast<ConnectionsListItem*>(list_->itemWidget(list_->item(row)));
}

void SettingsConnections::rebuild() {
    std::vector<QUuid> running;
    for (const auto& entry : document_.connections())
        running.push_back(entry.connection ? entry.connection->info().runningId() : QUuid());
    // Edits of a connection's settings come through the rows themselves.
    if (running == shownRunningIds_) return;
    shownRunningIds_ = std::move(running);
    updating_ = true;
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const auto& entry : document_.connections()) {
        if (!entry.connection) continue;
        auto* row = new QListWidgetItem(list_);
        row->setData(Qt::UserRole, entry.connection->id());
        auto* view = new ConnectionsListItem(entry.connection->info(), list_);
        row->setSizeHint(view->sizeHint());
        list_->setItemWidget(row, view);
    }
    list_->setUpdatesEnabled(true);
    updating_ = false;
    showSelection();
}

void SettingsConnections::applyOrder(const std::vector<QUuid>& order) {
    const auto& entries = document_.connections();
    std::vector<EquatableConnection> ordered;
    std::vector<bool> taken(entries.size(), false);
    for (const auto& id : order) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (taken[i] || !entries[i].connection || entries[i].id() != id) continue;
            taken[i] = true;
            ordered.push_back(entries[i]);
            break;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!taken[i]) ordered.push_back(entries[i]);
    // Reordering stays open while recording: it changes no connection.
    if (ordered != entries) {
        document_.setConnections(std::move(ordered));
        return;
    }
    shownRunningIds_.clear();
    rebuild();
}

void SettingsConnections::applyDrop(const std::vector<QUuid>& moving, const QUuid& before) {
    const auto& entries = document_.connections();
    std::vector<std::size_t> offsets;
    std::size_t to = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].connection) continue;
        const QUuid id = entries[i].id();
        if (std::find(moving.begin(), moving.end(), id) != moving.end()) offsets.push_back(i);
        if (!before.isNull() && id == before && to == entries.size()) to = i;
    }
    const auto previous = entries;
    // Reordering stays open while recording: it changes no connection.
    if (!offsets.empty()) document_.moveConnections(offsets, to);
    if (document_.connections() == previous) {
        // Nothing moved: the rows show the document's order again.
        shownRunningIds_.clear();
        rebuild();
    }
}

void SettingsConnections::showSelection() {
    updating_ = true;
    const auto selected = scene_.selectedSettingsConnectionIds();
    QItemSelection selection;
    for (int i = 0; i < list_->count(); ++i) {
        if (!selected.count(list_->item(i)->data(Qt::UserRole).toUuid())) continue;
        const QModelIndex index = list_->model()->index(i, 0);
        selection.select(index, index);
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // A connection selected from elsewhere (added, copied) is brought into view.
    if (!selection.isEmpty()) list_->scrollTo(selection.indexes().front());
    updating_ = false;
}

std::set<QUuid> SettingsConnections::targetIds(const QUuid& rowId) const {
    auto selected = scene_.selectedSettingsConnectionIds();
    if (selected.count(rowId)) return selected;
    return {rowId};
}

QMenu* SettingsConnections::makeRowMenu(int row, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("settingsConnectionsRowMenu");
    QListWidgetItem* item = list_->item(row);
    if (!item) return menu;
    const QUuid rowId = item->data(Qt::UserRole).toUuid();
    QAction* remove = menu->addAction(text("COMMON_DELETE_BUTTON_TITLE"));
    remove->setObjectName("rowDeleteAction");
    connect(remove, &QAction::triggered, this, [this, rowId] {
        auto ids = inListOrder(document_, targetIds(rowId));
        if (ids.empty()) return;
        scene_.setSettingsViewAlert(
            SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, std::move(ids)));
    });
    QAction* removeAll = menu->addAction(text("COMMON_DELETE_ALL_BUTTON_TITLE"));
    removeAll->setObjectName("rowDeleteAllAction");
    connect(removeAll, &QAction::triggered, this, [this] {
        scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllConnections));
    });
    QAction* removeDisabled = menu->addAction(text("COMMON_DELETE_ALL_DISABLED_BUTTON_TITLE"));
    removeDisabled->setObjectName("rowDeleteAllDisabledAction");
    connect(removeDisabled, &QAction::triggered, this, [this] {
        scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllDisabledConnections));
    });
    menu->addSeparator();
    QAction* duplicate = menu->addAction(text("COMMON_DUPLICATE_BUTTON_TITLE"));
    duplicate->setObjectName("rowDuplicateAction");
    // The help counts the selection, also when the row is not part of it.
    duplicate->setToolTip(Texts::connectionCommonListDuplicateSomeButtonHelp(
                              static_cast<std::int64_t>(scene_.selectedSettingsConnectionIds().size()))
                              .resolved());
    menu->setToolTipsVisible(true);
    connect(duplicate, &QAction::triggered, this,
            [this, rowId] { duplicateAndSelect(scene_, document_, targetIds(rowId)); });
    menu->setEnabled(!busy());
    return menu;
}

// ---- Editor of one connection ----

SettingsConnectionsDetailEditor::SettingsConnectionsDetailEditor(SettingsContext& context, const QUuid& connectionId,
                                                                 QWidget* parent)
    : QWidget(parent), context_(context), connectionId_(connectionId) {
    setObjectName("settingsConnectionsDetailEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&context_.portableSettings, &PortableSettings::connectionsChanged, this,
            &SettingsConnectionsDetailEditor::rebuildIfReplaced);
    build(findConnection(context_.portableSettings, connectionId_));
}

void SettingsConnectionsDetailEditor::rebuildIfReplaced() {
    Connection* connection = findConnection(context_.portableSettings, connectionId_);
    const QUuid running = connection ? connection->info().runningId() : QUuid();
    if (running != shownRunningId_) build(connection);
}

void SettingsConnectionsDetailEditor::build(Connection* connection) {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = nullptr;
    form_ = nullptr;
    shownRunningId_ = connection ? connection->info().runningId() : QUuid();
    const QString kindTitle = connection ? kestrin::title(connection->kind()).resolved() : QString();
    if (connection) {
        body_ = new QWidget(this);
        body_->setObjectName("settingsConnectionsDetailBody");
        auto* layout = new QVBoxLayout(body_);
        layout->setContentsMargins(0, 0, 0, 0);
        if (const auto* make = ConnectionEditors::maker(connection->kind())) {
            form_ = (*make)(context_, *connection, body_);
            if (form_) layout->addWidget(form_);
        }
        layout->addWidget(new ConnectionsDiscovery(context_, *connection, body_));
        auto* note = new ConnectionSmallprintInfo(connection->kind(), body_);
        layout->addWidget(note);
        layout->addStretch(1);
        static_cast<QVBoxLayout*>(this->layout())->addWidget(body_);
        applyLock();
    }
    if (kindTitle != title_) {
        title_ = kindTitle;
        Q_EMIT titleChanged();
    }
}

void SettingsConnectionsDetailEditor::setLocked(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    applyLock();
}

void SettingsConnectionsDetailEditor::applyLock() {
    if (!body_) return;
    for (QWidget* part : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A form that locks itself keeps its popovers' buttons usable.
        if (part == form_ && ConnectionEditors::locksItselfWhileRecording(*form_)) continue;
        part->setEnabled(!locked_);
    }
}

// ---- Detail column ----

SettingsConnectionsDetail::SettingsConnectionsDetail(SettingsContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName("settingsConnectionsDetail");
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName("settingsDetailTitle");
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(headingFont(title_->font()));
    header->addWidget(title_, 1);
    delete_ = symbolButton(AppSymbol::commonDelete, {}, "detailDeleteButton", this);
    duplicate_ = symbolButton(AppSymbol::commonCopy, {}, "detailDuplicateButton", this);
    duplicate_->setShortcut(AppShortcuts::keySequence(AppShortcut::duplicate));
    header->addWidget(delete_);
    header->addWidget(duplicate_);
    layout->addLayout(header);

    stack_ = new QStackedWidget(this);
    none_ = new QLabel(text("CONNECTION_COMMON_LIST_NONE_SELECTED_INFO"), stack_);
    none_->setObjectName("settingsConnectionsNone");
    none_->setAlignment(Qt::AlignCenter);
    none_->setWordWrap(true);
    // A window made small scrolls the form rather than squeezing its rows.
    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName("settingsConnectionsScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    count_ = new QLabel(stack_);
    count_->setObjectName("settingsConnectionsCount");
    count_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(none_);
    stack_->addWidget(scroll_);
    stack_->addWidget(count_);
    layout->addWidget(stack_, 1);

    connect(delete_, &QToolButton::clicked, this, &SettingsConnectionsDetail::deleteSelected);
    connect(duplicate_, &QToolButton::clicked, this, &SettingsConnectionsDetail::duplicateSelected);
    connect(&context_.scene, &SceneViewModel::settingsConnectionsItemsChanged, this,
            &SettingsConnectionsDetail::showItems);
    if (context_.recordingModel)
        connect(&context_.recordingModel->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsConnectionsDetail::lockWhileRecording);
    showItems();
}

bool SettingsConnectionsDetail::recording() const {
    return context_.recordingModel &&
           context_.recordingModel->view().recordingButtonState() != RecordButtonState::stopped;
}

// The window's lock of the detail column, all but what the editor of a kind
// that locks itself leaves usable (the sound source's popovers of LTC).
void SettingsConnectionsDetail::lockWhileRecording() {
    const bool locked = recording();
    const bool any = !liveIds().empty();
    delete_->setEnabled(any && !locked);
    duplicate_->setEnabled(any && !locked);
    for (QWidget* part : {static_cast<QWidget*>(title_), static_cast<QWidget*>(none_), static_cast<QWidget*>(count_)})
        part->setEnabled(!locked);
    if (editor_) editor_->setLocked(locked);
}

std::set<QUuid> SettingsConnectionsDetail::liveIds() const {
    return context_.scene.selectedSettingsConnectionIds(liveItems_);
}

QWidget* SettingsConnectionsDetail::currentPane() const { return stack_->currentWidget(); }

void SettingsConnectionsDetail::showItems() {
    const auto& items = context_.scene.settingsConnectionsItems();
    const bool same = items == liveItems_ && (editor_ || items.size() != 1);
    liveItems_ = items;
    const auto ids = liveIds();
    const auto count = static_cast<std::int64_t>(ids.size());
    delete_->setToolTip(Texts::connectionCommonListDeleteSomeButtonHelp(count).resolved());
    duplicate_->setToolTip(Texts::connectionCommonListDuplicateSomeButtonHelp(count).resolved());
    lockWhileRecording();
    if (same) return;
    if (liveItems_.size() == 1) {
        const QUuid id = liveItems_.begin()->id;
        if (!editor_ || editor_->connectionId() != id) {
            // Another connection: a new editor, with none of the last one's state.
            auto* editor = new SettingsConnectionsDetailEditor(context_, id, scroll_);
            connect(editor, &SettingsConnectionsDetailEditor::titleChanged, this,
                    [this, editor] { title_->setText(editor->title()); });
            if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
            scroll_->setWidget(editor);
            editor_ = editor;
            editor_->setLocked(recording());
        }
        title_->setText(editor_->title());
        stack_->setCurrentWidget(scroll_);
        return;
    }
    if (editor_) {
        if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
        editor_ = nullptr;
    }
    title_->clear();
    if (liveItems_.empty()) {
        stack_->setCurrentWidget(none_);
    } else {
        count_->setText(Texts::connectionCommonListSelectedCountInfo(static_cast<std::int64_t>(liveItems_.size()))
                            .resolved());
        stack_->setCurrentWidget(count_);
    }
}

void SettingsConnectionsDetail::deleteSelected() {
    auto ids = inListOrder(context_.portableSettings, liveIds());
    // None of the selected ids names a connection any more: no alert.
    if (ids.empty()) return;
    context_.scene.setSettingsViewAlert(
        SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, std::move(ids)));
}

void SettingsConnectionsDetail::duplicateSelected() {
    duplicateAndSelect(context_.scene, context_.portableSettings, liveIds());
}

namespace {
const SettingsPages::Registration registration(SettingsRootItem::connections, [](SettingsContext& context,
                                                                                QWidget* parent) {
    return SettingsPageViews{new SettingsConnections(context.scene, context.portableSettings, context.recordingModel,
                                                     parent),
                             new SettingsConnectionsDetail(context, parent), true};
});
} // namespace

} // namespace kestrin
