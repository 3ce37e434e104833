/*
 * Builds the two columns of the actions settings page: the list of entries and the detail beside
 * it. The two hold no reference to each other; they meet in the scene view model, which keeps the
 * selection, and in the document, which keeps the sources. A click in the list writes the
 * selection to the scene, and the scene's signal then makes the list mark its rows and the detail
 * choose an editor. Sorting, moving and duplicating go straight to the document, whose change
 * signal redraws both columns, while the delete commands just raise an alert through the scene.
 * The registration at the end makes the pair available to the settings window.
 */
#include "views/actions/SettingsActions.h"

#include "foundation/AppShortcut.h"
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsViewAlert.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsTexts.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/ActionsButtons.h"
#include "views/actions/ActionsListItems.h"
#include "views/actions/MIDIActionsConnectionEditor.h"
#include "views/actions/MIDIActionsEditor.h"
#include "views/actions/OSCActionsConnectionEditor.h"
#include "views/actions/OSCActionsEditor.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/SecondaryClick.h"
#include "views/settings/SettingsPages.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Where a source's row keeps its id. It must differ from the shared kind role, since the selection
// code tests that one first; a row with neither, such as the header, counts as no entry.
constexpr int idRole = Qt::UserRole + 2;

// A symbol-only button: its name is for screen readers, never a hover text.
QToolButton* toolButton(AppSymbol symbol, const QString& name, QWidget* parent) {
    // The parent must not be null: its palette gives the colour the symbol is drawn in.
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(ConnectionStatusStyle::symbol(symbol, parent->palette().color(QPalette::ButtonText), QSize(16, 16))));
    button->setAccessibleName(name);
    return button;
}

// A set of ids is sorted by id value, which means nothing to the user. Asking the document for the
// sources gives them in the order it hands them out, and an id it returns no source for drops out.
std::vector<QUuid> inListOrder(const PortableSettings& document, const std::set<QUuid>& ids) {
    std::vector<QUuid> ordered;
    for (const auto& source : document.actionsConnections(ids)) ordered.push_back(source->id());
    return ordered;
}

} // namespace

// ---- List ----

SettingsActions::SettingsActions(SceneViewModel& scene, PortableSettings& document, RecordingModel* recordingModel,
                                 QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), recordingModel_(recordingModel) {
    setObjectName("settingsActions");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    SettingsPages::addListTitle(SettingsRootItem::actions, *toolbar);
    sortAscending_ = toolButton(AppSymbol::commonSortAscending, localized("COMMON_SORT_ASCENDING_BUTTON_TITLE"), toolbar);
    sortAscending_->setObjectName("actionsSortAscending");
    sortDescending_ = toolButton(AppSymbol::commonSortDescending, localized("COMMON_SORT_DESCENDING_BUTTON_TITLE"), toolbar);
    sortDescending_->setObjectName("actionsSortDescending");
    add_ = new AddActionButton(document_, scene_, toolbar);
    toolbar->addWidget(sortAscending_);
    toolbar->addWidget(sortDescending_);
    toolbar->addWidget(add_);
    layout->addWidget(toolbar);
    // The sort handlers leave the list alone; it is drawn again when the document reports
    // actionsConnectionsChanged.
    connect(sortAscending_, &QToolButton::clicked, this, [this] { document_.sortActionsConnectionsByName(true); });
    connect(sortDescending_, &QToolButton::clicked, this, [this] { document_.sortActionsConnectionsByName(false); });

    list_ = new QListWidget(this);
    list_->setObjectName("settingsActionsList");
    list_->setAccessibleName(localized("COMMON_SETTINGS_ACTIONS_TITLE"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    SecondaryClick::keepSelection(*list_);
    // Sources are reordered by dragging; the document takes the move and the
    // list is drawn again from it.
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    // Without this a plain drag could be taken as a copy; a reorder has to be a move.
    list_->setDefaultDropAction(Qt::MoveAction);
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int row) {
                // Turns list rows into offsets among the sources. With three kind rows and the
                // header, the first source sits in row 4; dragging it below the next one reports
                // start and end 4 and destination 6, so offsets is {0} and to is 2, a position
                // counted before the move.
                if (updating_) return;
                const int first = firstSourceRow();
                std::vector<std::size_t> offsets;
                for (int i = start; i <= end; ++i)
                    if (i >= first) offsets.push_back(std::size_t(i - first));
                // A drop among the kind rows or above the header gives a negative distance, for
                // example 1 - 4 = -3, and is taken as the top of the sources.
                const std::size_t to = std::size_t(std::max(row - first, 0));
                // Drawn again after the list has finished its own move.
                QTimer::singleShot(0, this, [this, offsets, to] {
                    // The rebuild runs even when nothing was moved in the document, so the list
                    // falls back to the document's order. With this object as the timer's context,
                    // the call is dropped if the page goes away first.
                    if (!offsets.empty()) document_.moveActionsConnections(offsets, to);
                    rebuild();
                });
            });
    layout->addWidget(list_, 1);

    // Translates the selected rows into entries for the scene. Changes made by rebuild and
    // showSelection are ignored through updating_; otherwise a half-drawn list would overwrite the
    // shared selection.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        std::set<SettingsActionsItem> items;
        for (const auto* row : list_->selectedItems()) {
            if (row->data(ActionsListSharedItems::kindRole).isValid()) {
                switch (static_cast<ActionsKind>(row->data(ActionsListSharedItems::kindRole).toInt())) {
                case ActionsKind::osc: items.insert(SettingsActionsItem::osc()); break;
                case ActionsKind::midi: items.insert(SettingsActionsItem::midi()); break;
                case ActionsKind::timecode: items.insert(SettingsActionsItem::timecode()); break;
                }
            } else if (row->data(idRole).isValid()) {
                items.insert(SettingsActionsItem::connection(row->data(idRole).toUuid()));
            }
        }
        // An empty set is passed on too, so clearing the selection in the list clears it for the
        // detail column as well.
        scene_.setSettingsActionsItems(std::move(items));
    });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const auto* row = list_->itemAt(at);
        // Empty space, the header and the kind rows have no menu; a source's row does. The
        // position is in viewport coordinates, which is why the viewport maps it to the screen.
        if (!row || !row->data(idRole).isValid()) return;
        if (auto menu = rowMenu(row->data(idRole).toUuid())) menu->exec(list_->viewport()->mapToGlobal(at));
    });
    connect(&document_, &PortableSettings::actionsConnectionsChanged, this, &SettingsActions::rebuild);
    connect(&scene_, &SceneViewModel::settingsActionsItemsChanged, this, &SettingsActions::showSelection);
    // The recording model is optional. Without it recording() stays false and the toolbar stays
    // enabled.
    if (recordingModel_)
        connect(&recordingModel_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsActions::updateBusy);
    rebuild();
    updateBusy();
}

bool SettingsActions::recording() const {
    // Any state other than stopped counts as recording, in-between states included. The pointer is
    // tested on each call because the model may have been destroyed since.
    return recordingModel_ && recordingModel_->view().recordingButtonState() != RecordButtonState::stopped;
}

void SettingsActions::updateBusy() {
    const bool busy = recording();
    for (QWidget* control : {static_cast<QWidget*>(sortAscending_), static_cast<QWidget*>(sortDescending_),
                             static_cast<QWidget*>(add_)})
        control->setEnabled(!busy);
}

// The row after the kind rows and the header: with three kinds, rows 0 to 2 and header row 3 give
// 4. It must match the order in which rebuild fills the list, or a drag would move the wrong
// source.
int SettingsActions::firstSourceRow() const { return int(ActionsKinds::allCases.size()) + 1; }

void SettingsActions::rebuild() {
    // Clearing the list drops its selection and would report an empty one to the scene. The flag
    // holds that back, and showSelection at the end restores the marks from the scene.
    updating_ = true;
    list_->clear();
    // Has to come before the header and the sources: the loop below treats each row present at
    // that point as a kind's row and takes dragging away from it.
    ActionsListSharedItems::addTo(*list_);
    // The kinds' rows cannot be dragged; nothing is dropped onto a row.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // With no flags the header can be neither selected nor dragged, and so never enters the
    // selection.
    auto* header = new QListWidgetItem(localized("ACTIONS_SOURCE_COMMON_LIST_SOURCES_SECTION_TITLE"), list_);
    header->setFlags(Qt::NoItemFlags);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    for (const auto& source : document_.actionsConnections()) {
        if (!source) continue;
        auto* row = new QListWidgetItem(list_);
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        row->setData(idRole, source->id());
        // A widget set on an item does not size its row, so the height is given here. The empty
        // text leaves nothing for the list to paint behind the widget.
        row->setSizeHint(QSize(0, 36));
        row->setText(QString());
        list_->setItemWidget(row, new ActionsListItem(source->info()));
    }
    updating_ = false;
    showSelection();
}

// Tests that the role is set as well as its value: a row without an id reads as a null id, so a
// null argument would otherwise match a kind's row or the header.
QListWidgetItem* SettingsActions::row(const QUuid& id) const {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(idRole).toUuid() == id && list_->item(i)->data(idRole).isValid()) return list_->item(i);
    return nullptr;
}

// Copies the scene's selection onto the rows. Each setSelected may signal a change, and writing
// that back halfway would alter the very set being read here, so updating_ is held for the whole
// loop.
void SettingsActions::showSelection() {
    updating_ = true;
    const auto& items = scene_.settingsActionsItems();
    for (int i = 0; i < list_->count(); ++i) {
        auto* row = list_->item(i);
        bool selected = false;
        if (row->data(ActionsListSharedItems::kindRole).isValid()) {
            const auto kind = static_cast<ActionsKind>(row->data(ActionsListSharedItems::kindRole).toInt());
            // Whatever is neither OSC nor MIDI is taken as timecode. A further kind needs a branch
            // here and a case in the selection handler, or the two directions would disagree.
            const auto item = kind == ActionsKind::osc    ? SettingsActionsItem::osc()
                              : kind == ActionsKind::midi ? SettingsActionsItem::midi()
                                                          : SettingsActionsItem::timecode();
            selected = items.count(item) > 0;
        } else if (row->data(idRole).isValid()) {
            selected = items.count(SettingsActionsItem::connection(row->data(idRole).toUuid())) > 0;
        }
        row->setSelected(selected);
    }
    updating_ = false;
}

std::set<QUuid> SettingsActions::menuTargets(const QUuid& clicked) const {
    // Reads the scene's selection, not the list's. With A and B selected, a click on A gives {A,
    // B} and a click on C gives {C}, leaving the selection as it was.
    const auto selected = scene_.selectedSettingsActionsConnectionIds();
    if (selected.count(clicked)) return selected;
    return {clicked};
}

// Targets and enabled state are settled when the menu is made, and the handlers hold their own
// copy of the targets. The caller owns the menu and must keep it until the command has run.
std::unique_ptr<QMenu> SettingsActions::rowMenu(const QUuid& id) {
    auto menu = std::make_unique<QMenu>(this);
    const auto targets = menuTargets(id);
    QAction* remove = menu->addAction(localized("COMMON_DELETE_BUTTON_TITLE"));
    connect(remove, &QAction::triggered, this, [this, targets] {
        // Looked up when the command is chosen, so a source that has gone by then is left out; if
        // none remain, no alert appears.
        const auto ids = inListOrder(document_, targets);
        if (!ids.empty())
            scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteActionsConnections, ids));
    });
    // This command and the next take no ids: they concern the whole list, whichever row was
    // clicked.
    QAction* removeAll = menu->addAction(localized("COMMON_DELETE_ALL_BUTTON_TITLE"));
    connect(removeAll, &QAction::triggered, this, [this] {
        scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllActionsConnections));
    });
    QAction* removeDisabled = menu->addAction(localized("COMMON_DELETE_ALL_DISABLED_BUTTON_TITLE"));
    connect(removeDisabled, &QAction::triggered, this, [this] {
        scene_.setSettingsViewAlert(
            SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllDisabledActionsConnections));
    });
    menu->addSeparator();
    QAction* duplicate = menu->addAction(localized("COMMON_DUPLICATE_BUTTON_TITLE"));
    duplicate->setToolTip(
        Texts::actionsSourceCommonListDuplicateSomeButtonHelp(std::int64_t(scene_.selectedSettingsActionsConnectionIds().size()))
            .resolved());
    connect(duplicate, &QAction::triggered, this, [this, targets] {
        // On success the copies become the selection. It does not matter whether the list has
        // their rows yet, because a later rebuild marks them from the scene. With no result the
        // selection stays.
        if (const auto copies = document_.duplicateActionsConnections(targets)) {
            std::set<SettingsActionsItem> items;
            for (const auto& copy : *copies) items.insert(SettingsActionsItem::connection(copy));
            scene_.setSettingsActionsItems(std::move(items));
        }
    });
    // QMenu does not show the tooltips of its actions unless told to.
    menu->setToolTipsVisible(true);
    menu->setEnabled(!recording());
    // Disabling the menu does not disable its actions, which could still be triggered directly, so
    // they are switched off one by one.
    for (QAction* action : menu->actions()) action->setEnabled(!recording());
    return menu;
}

// ---- Detail ----

SettingsActionsDetail::SettingsActionsDetail(SceneViewModel& scene, PortableSettings& document,
                                             NetworkModel* networkModel, QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), networkModel_(networkModel) {
    setObjectName("settingsActionsDetail");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName("settingsDetailTitle");
    title_->setTextFormat(Qt::PlainText);
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    title_->setFont(heading);
    head->addWidget(title_, 1);
    // Both buttons start without a name; showItems gives them one that includes the number of
    // selected sources.
    delete_ = toolButton(AppSymbol::commonDelete, QString(), this);
    delete_->setObjectName("actionsDetailDelete");
    duplicate_ = toolButton(AppSymbol::commonCopy, QString(), this);
    duplicate_->setObjectName("actionsDetailDuplicate");
    // The shortcut belongs to the button, so it does nothing while showItems has the button
    // disabled for want of a selected source.
    duplicate_->setShortcut(AppShortcuts::keySequence(AppShortcut::duplicate));
    head->addWidget(delete_);
    head->addWidget(duplicate_);
    layout->addLayout(head);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("settingsActionsScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    // The holder gets its layout before it is handed to the scroll area, as QScrollArea requires.
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    connect(delete_, &QToolButton::clicked, this, &SettingsActionsDetail::deleteSelected);
    connect(duplicate_, &QToolButton::clicked, this, &SettingsActionsDetail::duplicateSelected);
    connect(&scene_, &SceneViewModel::settingsActionsItemsChanged, this, &SettingsActionsDetail::showItems);
    // A source created anew, or removed, rebuilds its editor.
    connect(&document_, &PortableSettings::actionsConnectionsChanged, this, &SettingsActionsDetail::showItems);
    showItems();
}

void SettingsActionsDetail::deleteSelected() {
    const auto ids = inListOrder(document_, scene_.selectedSettingsActionsConnectionIds());
    if (ids.empty()) return;
    scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteActionsConnections, ids));
}

// Does nothing without a selected source. Otherwise selecting the copies makes the scene signal
// again, which brings their editor, or a count if there are several.
void SettingsActionsDetail::duplicateSelected() {
    const auto ids = scene_.selectedSettingsActionsConnectionIds();
    if (ids.empty()) return;
    if (const auto copies = document_.duplicateActionsConnections(ids)) {
        std::set<SettingsActionsItem> items;
        for (const auto& copy : *copies) items.insert(SettingsActionsItem::connection(copy));
        scene_.setSettingsActionsItems(std::move(items));
    }
}

void SettingsActionsDetail::setEditor(QWidget* editor, const QString& title) {
    // The old editor may be in the middle of a signal that led here, so it is deleted later. The
    // loop below frees the layout's items, not the widgets in them.
    if (editor_) editor_->deleteLater();
    while (body_->count() > 0) delete body_->takeAt(0);
    editor_ = editor;
    // A hint or a count sits in the middle of the column; an editor at its top.
    if (qobject_cast<QLabel*>(editor)) {
        body_->addWidget(editor, 1);
    } else {
        body_->addWidget(editor);
        body_->addStretch(1);
    }
    title_->setText(title);
}

// Runs on each change of the selection or of the sources. The buttons are brought up to date
// first, before the early return that keeps the present editor.
void SettingsActionsDetail::showItems() {
    const auto& items = scene_.settingsActionsItems();
    const auto ids = scene_.selectedSettingsActionsConnectionIds();
    // Counts sources alone, whereas the count label further down counts all entries: with the OSC
    // row and two sources selected, the help texts say 2 and the label says 3.
    const auto count = std::int64_t(ids.size());
    delete_->setEnabled(!ids.empty());
    duplicate_->setEnabled(!ids.empty());
    delete_->setToolTip(Texts::actionsSourceCommonListDeleteSomeButtonHelp(count).resolved());
    duplicate_->setToolTip(Texts::actionsSourceCommonListDuplicateSomeButtonHelp(count).resolved());
    // Symbols alone: their help names them to a screen reader.
    delete_->setAccessibleName(delete_->toolTip());
    duplicate_->setAccessibleName(duplicate_->toolTip());

    // One source: its editor stays while the same source object is shown.
    std::shared_ptr<ActionsConnection> source;
    if (items.size() == 1 && items.begin()->kind == SettingsActionsItem::Case::connection)
        source = document_.actionsConnection(items.begin()->id);
    // Stays null unless a single source is selected and found. Comparing it besides the selection
    // catches a source that was removed or came back under the same id as another object.
    const QUuid runningId = source ? source->info().runningId() : QUuid();
    // Without shown_ the first call with nothing selected would match the empty defaults and
    // return, and the hint would never be made.
    if (shown_ && items == shownItems_ && runningId == shownRunningId_) return;
    shown_ = true;
    shownItems_ = items;
    shownRunningId_ = runningId;

    if (items.empty()) {
        auto* none = new QLabel(localized("SETTINGS_ACTIONS_NONE_INFO"));
        none->setObjectName("settingsActionsNone");
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        setEditor(none, QString());
        return;
    }
    if (items.size() > 1) {
        auto* several =
            new QLabel(Texts::actionsSourceCommonListSelectedCountInfo(std::int64_t(items.size())).resolved());
        several->setObjectName("settingsActionsCount");
        several->setAlignment(Qt::AlignCenter);
        setEditor(several, QString());
        return;
    }
    // From here on there is exactly one entry.
    switch (items.begin()->kind) {
    case SettingsActionsItem::Case::osc:
        setEditor(new OSCActionsEditor(document_), localized("ACTIONS_COMMON_OSC_ACTIONS_NAVIGATION_TITLE"));
        return;
    case SettingsActionsItem::Case::midi:
        setEditor(new MIDIActionsEditor(document_), localized("ACTIONS_COMMON_MIDI_NAVIGATION_TITLE"));
        return;
    case SettingsActionsItem::Case::timecode:
        setEditor(new TimecodeActionsEditor(document_), ActionsKinds::title(ActionsKind::timecode));
        return;
    case SettingsActionsItem::Case::connection: break;
    }
    if (!source) {
        // An id that names no source shows nothing at all.
        setEditor(new QWidget, QString());
        return;
    }
    QWidget* editor = nullptr;
    // A source of neither type gets an empty widget, yet still the title of its kind. The network
    // model passed on may be null.
    if (auto osc = std::dynamic_pointer_cast<OSCActionsConnection>(source))
        editor = new OSCActionsConnectionEditor(osc, networkModel_);
    else if (auto midi = std::dynamic_pointer_cast<MIDIActionsConnection>(source))
        editor = new MIDIActionsConnectionEditor(midi, networkModel_);
    else
        editor = new QWidget;
    setEditor(editor, Texts::actionsSourceNavigationTitle(ActionsConnectionKinds::title(source->kind())).resolved());
}

namespace {
// Registers the page while static objects are constructed; the function itself runs later, when
// the page's views are wanted, and returns the list first and the detail second.
const SettingsPages::Registration registration(SettingsRootItem::actions, [](SettingsContext& context,
                                                                            QWidget* parent) {
    return SettingsPageViews{
        new SettingsActions(context.scene, context.portableSettings, context.recordingModel, parent),
        new SettingsActionsDetail(context.scene, context.portableSettings, context.coordinator.networkModel(), parent)};
});
} // namespace

} // namespace kestrin
