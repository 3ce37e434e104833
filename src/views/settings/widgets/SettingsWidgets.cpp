/*
 * Shows the widgets of the active composition as a list that can be reordered, with a toolbar
 * above it and a menu on each row. Commands go to the composition or raise an alert in the scene
 * view model, and the rows are not edited directly: model signals queue a rebuild that reads them
 * afresh. The selection lives in the scene as widget ids, so it outlasts a rebuild, and the
 * updating_ flag stops the list from writing back what it is merely showing. While a recording is
 * not stopped, the row menu's commands and the sort and add buttons are disabled. A static
 * registration at the end supplies the page together with its detail view.
 */
#include "views/settings/widgets/SettingsWidgets.h"

#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionToolbarButtons.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStrings.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/SecondaryClick.h"
#include "views/common/TextStyle.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

std::set<SettingsWidgetsItem> itemsFor(const std::vector<std::shared_ptr<Widget>>& widgets) {
    std::set<SettingsWidgetsItem> items;
    for (const auto& widget : widgets) items.insert(SettingsWidgetsItem::widget(widget->id()));
    return items;
}

// A symbol-only button: its spoken name is for screen readers, never a hover text.
QToolButton* barButton(const QString& name, const QIcon& icon, const QString& spoken, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setAccessibleName(spoken);
    return button;
}

// The symbol is drawn in the button text colour that the widget's palette holds at the time of the
// call.
QIcon symbolIcon(AppSymbol symbol, const QWidget* widget) {
    return QIcon(ConnectionStatusStyle::symbol(symbol, widget->palette().color(QPalette::ButtonText), QSize(16, 16)));
}

} // namespace

// ---- Row ----

void WidgetsListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const QString name = base.text;
    // Text and icon are removed from this copy so that the style paints just the row's background
    // and selection; the name was saved first because it is drawn by hand below.
    base.text.clear();
    base.icon = QIcon();
    // The background and selection as the style draws them.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    // Pen, font and antialiasing are changed from here on. The matching restore keeps them from
    // leaking into the next row, which is painted with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 4, -6, -4);
    const bool enabled = index.data(SettingsWidgetsList::enabledRole).toBool();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(r.left(), r.top(), 4, r.height()), 2, 2);
    painter->fillPath(bar, enabled ? QColor(52, 199, 89) : ConnectionStatusStyle::secondary());

    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row the subtitle takes the highlight's text colour, because the usual
    // secondary colour is not chosen to stand out against the highlight.
    const QColor secondary = selected ? text : ConnectionStatusStyle::secondary();
    const QRect texts = r.adjusted(12, 0, 0, 0);
    const QFont caption = TextStyle::font(TextStyle::Style::caption, option.font);
    const QFontMetrics nameMetrics(option.font);
    const QFontMetrics captionMetrics(caption);
    // Both lines are centred as one block. With a name 16 pixels high and a caption of 13, the
    // block is 29; in a 41 pixel row the inset rectangle is 33 high, so the text starts 2 pixels
    // below its top.
    const int total = nameMetrics.height() + captionMetrics.height();
    const int top = texts.top() + (texts.height() - total) / 2;
    painter->setPen(text);
    painter->setFont(option.font);
    // Drawn as characters, truncated, never wrapped.
    painter->drawText(QRect(texts.left(), top, texts.width(), nameMetrics.height()), Qt::AlignLeading | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, texts.width()));
    painter->setPen(secondary);
    painter->setFont(caption);
    const QString subtitle = index.data(SettingsWidgetsList::subtitleRole).toString();
    painter->drawText(QRect(texts.left(), top + nameMetrics.height(), texts.width(), captionMetrics.height()),
                      Qt::AlignLeading | Qt::AlignVCenter,
                      captionMetrics.elidedText(subtitle, Qt::ElideRight, texts.width()));
    painter->restore();
}

// The height must cover both text lines plus the 4 pixel insets paint takes off at top and bottom;
// the remaining 4 of the 12 are breathing space. Fonts of 16 and 13 pixels give 41. If paint's
// insets or fonts change, this has to change with them.
QSize WidgetsListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFont caption = TextStyle::font(TextStyle::Style::caption, option.font);
    return QSize(120, QFontMetrics(option.font).height() + QFontMetrics(caption).height() + 12);
}

// ---- List ----

SettingsWidgetsList::SettingsWidgetsList(SceneViewModel& scene, PortableSettings& settings, RecordingModel* recording,
                                         QWidget* parent)
    : QListWidget(parent), scene_(scene), settings_(settings), recording_(recording) {
    setObjectName(QStringLiteral("settingsWidgetsList"));
    setAccessibleName(localized("COMMON_SETTINGS_WIDGETS_TITLE"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new WidgetsListItemDelegate(this));
    // This holds because sizeHint depends on the font and not on a row's text. A row of variable
    // height would need it turned off, since the view measures one item and reuses the result.
    setUniformItemSizes(true);
    // A secondary click opens the row's menu and leaves the selection as it is.
    SecondaryClick::keepSelection(*this);

    // Changes made by rebuild and showSelection arrive here too and are dropped through updating_.
    // A change by the operator replaces the scene's whole set with the rows now selected.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        std::set<SettingsWidgetsItem> items;
        for (auto* item : selectedItems()) items.insert(SettingsWidgetsItem::widget(item->data(idRole).toUuid()));
        scene_.setSettingsWidgetsItems(std::move(items));
    });
    connect(&scene_, &SceneViewModel::settingsWidgetsItemsChanged, this, &SettingsWidgetsList::showSelection);
    connect(&settings_, &PortableSettings::activeCompositionIdChanged, this, &SettingsWidgetsList::scheduleRebuild);
    connect(&settings_, &PortableSettings::compositionsChanged, this, &SettingsWidgetsList::scheduleRebuild);
    rebuild();
}

// Any state other than stopped counts as busy, including states between stopped and recording.
// Without a recording model the list is never busy.
bool SettingsWidgetsList::busy() const {
    return recording_ && recording_->view().recordingButtonState() != RecordButtonState::stopped;
}

// Collects a burst of changes into one rebuild: three widget signals in the same turn of the event
// loop queue a single timer. The delay also means that rows are not cleared in the middle of the
// signal or drop handler that led to the change. The list is the timer's context object, so the
// call is dropped if the list is destroyed first.
void SettingsWidgetsList::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change signalled while it runs can queue another
        // one instead of being lost.
        rebuildPending_ = false;
        rebuild();
    });
}

void SettingsWidgetsList::rebuild() {
    // The old links go first, otherwise widgets and compositions no longer listed would keep
    // triggering rebuilds, and those still listed would be connected once more on each pass.
    for (const auto& link : links_) disconnect(link);
    links_.clear();
    // Clearing the rows also clears their selection. Without the flag that would be written to the
    // scene as an empty selection, and showSelection would have nothing left to restore.
    updating_ = true;
    clear();
    if (auto* composition = settings_.activeComposition()) {
        links_.push_back(
            connect(composition, &Composition::widgetsChanged, this, &SettingsWidgetsList::scheduleRebuild));
        for (const auto& widget : composition->widgets()) {
            auto& common = widget->common();
            // Giving the list as parent appends the row, so row numbers match the widgets'
            // positions in the composition. dropEvent relies on this when it passes row numbers as
            // offsets.
            auto* item = new QListWidgetItem(common.name(), this);
            item->setData(idRole, widget->id());
            item->setData(subtitleRole, common.listSubtitle());
            item->setData(enabledRole, common.enabled());
            item->setData(runningIdRole, common.runningId());
            item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
            // Each of these signals changes something the row displays. The handles are kept in
            // links_ so that the next rebuild can undo them.
            for (auto signal : {&WidgetCommon::nameChanged, &WidgetCommon::listSubtitleChanged,
                                &WidgetCommon::enabledChanged}) {
                links_.push_back(connect(&common, signal, this, &SettingsWidgetsList::scheduleRebuild));
            }
        }
    }
    updating_ = false;
    // Has to come after the rows exist, since it finds them by their ids.
    showSelection();
}

// Copies the scene's selection onto the rows, touching just those that differ. Selected ids
// without a row are passed over and stay in the scene, so a row added by a later rebuild can still
// pick up its selection.
void SettingsWidgetsList::showSelection() {
    updating_ = true;
    const auto ids = scene_.selectedSettingsWidgetIds();
    for (int row = 0; row < count(); ++row) {
        auto* entry = item(row);
        const bool selected = ids.count(entry->data(idRole).toUuid()) > 0;
        if (entry->isSelected() != selected) entry->setSelected(selected);
    }
    updating_ = false;
}

std::vector<QUuid> SettingsWidgetsList::listedIds() const {
    std::vector<QUuid> ids;
    for (int row = 0; row < count(); ++row) ids.push_back(item(row)->data(idRole).toUuid());
    return ids;
}

// A command on a selected row acts on the whole selection; on any other row it acts on that row
// alone. With A and B selected, a click on B yields both, while a click on C yields C and leaves A
// and B selected.
std::set<QUuid> SettingsWidgetsList::actedOnIds(const QUuid& clicked) const {
    const auto selected = scene_.selectedSettingsWidgetIds();
    if (selected.count(clicked)) return selected;
    return {clicked};
}

// Deletes nothing itself: it raises an alert that carries the composition's id and the widget ids.
// Both are fixed at this moment, so changing the selection or the active composition afterwards
// does not alter what the alert refers to.
void SettingsWidgetsList::confirmDelete(const QUuid& clicked) {
    auto* composition = settings_.activeComposition();
    // Checked again although the menu entry is disabled while busy, because a recording can start
    // while the menu is open.
    if (!composition || busy()) return;
    std::vector<QUuid> ids;
    for (const auto& widget : composition->widgets(actedOnIds(clicked))) ids.push_back(widget->id());
    if (ids.empty()) return;
    scene_.setSettingsViewAlert(SettingsViewAlert::deleteWidgets(composition->id(), std::move(ids)));
}

void SettingsWidgetsList::duplicate(const QUuid& clicked) {
    auto* composition = settings_.activeComposition();
    if (!composition || busy()) return;
    const auto copies = composition->duplicateWidgets(composition->widgets(actedOnIds(clicked)), *composition);
    // The selection moves to the copies. Their rows may not exist yet, as rebuilds are queued; the
    // rebuild then selects them through showSelection.
    scene_.setSettingsWidgetsItems(itemsFor(copies));
}

void SettingsWidgetsList::duplicate(const QUuid& clicked, Composition& into) {
    auto* composition = settings_.activeComposition();
    // Copying into the listed composition is refused here; the overload without a target handles
    // that case and also selects the copies.
    if (!composition || busy() || &into == composition) return;
    // The copies stay where they went: this list and its selection are unchanged.
    composition->duplicateWidgets(composition->widgets(actedOnIds(clicked)), into);
}

// Builds the menu for one row; the given parent owns it. Enabled states and the tooltip's count
// are read now, whereas the widgets a command acts on are worked out when it is triggered.
QMenu* SettingsWidgetsList::makeRowMenu(const QUuid& clicked, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("settingsWidgetsRowMenu"));
    const bool enabled = !busy();
    // The lambda may capture by reference because it is used only within this function. The
    // actions it receives outlive the call, so they capture the clicked id by value.
    auto add = [&](const char* key, auto action) {
        auto* entry = menu->addAction(FormStyle::buttonText(localized(key)), this, action);
        entry->setEnabled(enabled);
        return entry;
    };
    using Case = SettingsViewAlert::Case;
    add("COMMON_DELETE_BUTTON_TITLE", [this, clicked] { confirmDelete(clicked); });
    add("COMMON_DELETE_ALL_BUTTON_TITLE", [this] { scene_.setSettingsViewAlert(SettingsViewAlert::make(Case::deleteAllWidgets)); });
    add("COMMON_DELETE_ALL_DISABLED_BUTTON_TITLE",
        [this] { scene_.setSettingsViewAlert(SettingsViewAlert::make(Case::deleteAllDisabledWidgets)); });
    menu->addSeparator();
    auto* duplicateEntry = add("COMMON_DUPLICATE_BUTTON_TITLE", [this, clicked] { duplicate(clicked); });
    duplicateEntry->setToolTip(
        Texts::widgetCommonListDuplicateSomeButtonHelp(std::int64_t(scene_.selectedSettingsWidgetIds().size()))
            .resolved());
    auto* into = menu->addMenu(FormStyle::buttonText(localized("WIDGET_COMMON_LIST_DUPLICATE_COMPOSITION_BUTTON_TITLE")));
    into->setObjectName(QStringLiteral("duplicateIntoMenu"));
    auto* listed = settings_.activeComposition();
    for (const auto& composition : settings_.compositions()) {
        // Without an active composition every candidate is skipped, since there is nothing to copy
        // from.
        if (!listed || composition->id() == listed->id()) continue;
        // The menu must not keep a composition alive. If the target is removed while the menu is
        // open, the lock fails and the entry does nothing.
        std::weak_ptr<Composition> target = composition;
        auto* entry = into->addAction(FormStyle::buttonText(composition->name()), this, [this, clicked, target] {
            if (auto locked = target.lock()) duplicate(clicked, *locked);
        });
        entry->setEnabled(enabled);
    }
    // The submenu is empty when the listed composition is the only one or when none is active, and
    // is then disabled.
    into->setEnabled(enabled && !into->isEmpty());
    menu->addSeparator();
    add("WIDGET_COMMON_LIST_ENABLE_ALL_BUTTON_TITLE",
        [this] { scene_.setSettingsViewAlert(SettingsViewAlert::make(Case::enableAllWidgets)); });
    add("WIDGET_COMMON_LIST_DISABLE_ALL_BUTTON_TITLE",
        [this] { scene_.setSettingsViewAlert(SettingsViewAlert::make(Case::disableAllWidgets)); });
    menu->setToolTipsVisible(true);
    return menu;
}

void SettingsWidgetsList::contextMenuEvent(QContextMenuEvent* event) {
    auto* clicked = itemAt(event->pos());
    // A click on the empty area below the rows has no widget to act on, so no menu opens.
    if (!clicked) return;
    auto* menu = makeRowMenu(clicked->data(idRole).toUuid(), this);
    // popup returns at once, so the menu has to delete itself on closing. Without this, each click
    // would leave another menu behind as a child of the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SettingsWidgetsList::dropEvent(QDropEvent* event) {
    // The composition reorders its own list; the rows follow it.
    event->setDropAction(Qt::IgnoreAction);
    // The drop is accepted with an ignore action so that the drag does not end as a move. After a
    // move the view would remove the dragged rows itself, on top of the reordering done by the
    // composition.
    event->accept();
    auto* composition = settings_.activeComposition();
    // Row numbers mean something only within this list, so a drag from any other source is turned
    // away.
    if (!composition || event->source() != this) return;
    std::set<std::size_t> offsets;
    for (const auto& index : selectionModel()->selectedIndexes()) offsets.insert(std::size_t(index.row()));
    if (offsets.empty()) return;
    const QModelIndex target = indexAt(event->position().toPoint());
    // A drop below the last row hits no index and therefore means the end of the list.
    std::size_t to = std::size_t(count());
    if (target.isValid()) {
        to = std::size_t(target.row());
        // The target is an insertion point counted with the dragged rows still in place. Dropping
        // on the lower edge of row 2 gives 3, while its upper edge or its middle gives 2.
        if (dropIndicatorPosition() == QAbstractItemView::BelowItem) ++to;
    }
    composition->moveWidgets(offsets, to);
}

// ---- Page ----

namespace {
// Swallows the hover-text requests of the control it watches.
class NoHoverText : public QObject {
public:
    using QObject::QObject;
    // Returning true stops the event before it reaches the watched control; everything except
    // tooltip requests passes through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};
} // namespace

// The list is created ahead of the toolbar's contents because redrawToolbar, called at the end,
// asks it whether a recording is under way. The recording model may be null.
SettingsWidgets::SettingsWidgets(SceneViewModel& scene, PortableSettings& settings, RecordingModel* recording,
                                 QWidget* parent)
    : QWidget(parent), scene_(scene), settings_(settings), recording_(recording), toolbar_(new QHBoxLayout),
      list_(new SettingsWidgetsList(scene, settings, recording, this)) {
    setObjectName(QStringLiteral("settingsWidgets"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_->setContentsMargins(6, 4, 6, 4);
    toolbar_->setSpacing(2);

    // The composition editor's switch, as in the main window's toolbar; the
    // Command-L shortcut belongs to the menu bar's item alone.
    auto* layoutMode = new LayoutModeAction(scene_, &settings_, recording_, this);
    // Two enabled actions sharing a key in one window make it ambiguous, and Qt then triggers
    // neither of them.
    layoutMode->setShortcut(QKeySequence());
    layoutMode->setDisabledWhileBusy(true);
    layoutMode_ = new LayoutModeButton(*layoutMode, this);
    // It shows its title; no hover text repeats it.
    layoutMode_->installEventFilter(new NoHoverText(layoutMode_));
    toolbar_->addWidget(layoutMode_);
    // Chooses the application's active composition; usable while recording.
    toolbar_->addWidget(new CompositionPicker(settings_, std::nullopt, this));
    toolbar_->addStretch(1);
    // Drawn as on the connections page.
    sortAscending_ = barButton(QStringLiteral("sortAscendingButton"), symbolIcon(AppSymbol::commonSortAscending, this),
                               localized("WIDGET_COMMON_LIST_SORT_ASCENDING_BUTTON_HELP"), this);
    sortDescending_ = barButton(QStringLiteral("sortDescendingButton"),
                                symbolIcon(AppSymbol::commonSortDescending, this),
                                localized("WIDGET_COMMON_LIST_SORT_DESCENDING_BUTTON_HELP"), this);
    // The composition is looked up at the click, so these handlers need no reconnecting when
    // another composition becomes active.
    connect(sortAscending_, &QToolButton::clicked, this, [this] {
        if (auto* composition = settings_.activeComposition()) composition->sortWidgetsByName(true);
    });
    connect(sortDescending_, &QToolButton::clicked, this, [this] {
        if (auto* composition = settings_.activeComposition()) composition->sortWidgetsByName(false);
    });
    toolbar_->addWidget(sortAscending_);
    toolbar_->addWidget(sortDescending_);

    // The page's add menu puts new widgets into the composition it lists.
    addWidget_ = new AddWidgetButton(scene_, settings_, settings_.activeComposition(), this);
    addWidget_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->addWidget(addWidget_);

    // The page's navigation title, over its commands.
    title_ = SettingsPages::listTitle(SettingsRootItem::widgets, this);
    // The title takes its insets from the style's layout margins, as the column itself has none.
    // The bottom inset is zero so that the title sits directly on the toolbar.
    const auto inset = [this](QStyle::PixelMetric metric) { return style()->pixelMetric(metric, nullptr, this); };
    title_->setContentsMargins(inset(QStyle::PM_LayoutLeftMargin), inset(QStyle::PM_LayoutTopMargin),
                               inset(QStyle::PM_LayoutRightMargin), 0);
    column->addWidget(title_);
    column->addLayout(toolbar_);
    column->addWidget(list_, 1);

    connect(&scene_, &SceneViewModel::isLayoutVisibleChanged, this, &SettingsWidgets::redrawToolbar);
    connect(&settings_, &PortableSettings::activeCompositionIdChanged, this, &SettingsWidgets::redrawToolbar);
    connect(&settings_, &PortableSettings::compositionsChanged, this, &SettingsWidgets::redrawToolbar);
    // Without a recording model the busy state cannot change, so there is nothing to listen to.
    if (recording_) {
        connect(&recording_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsWidgets::redrawToolbar);
    }
    redrawToolbar();
}

// Brings the sort and add buttons in line with the current state. Without an active composition
// they are hidden, as they would have no target; during a recording they stay visible but
// disabled. The composition picker is left out on purpose of use: it works in both cases.
void SettingsWidgets::redrawToolbar() {
    const bool busy = list_->busy();
    const bool composition = settings_.activeComposition() != nullptr;
    addWidget_->setComposition(settings_.activeComposition());
    // The cast gives all three entries the same pointer type, which the braced list needs to
    // deduce its element type.
    for (QToolButton* button : {sortAscending_, sortDescending_, static_cast<QToolButton*>(addWidget_)}) {
        button->setVisible(composition);
        button->setEnabled(!busy);
    }
}

namespace {
// Constructed during static initialization, so the page is registered without a call from
// elsewhere. The views are created when the function is called, and both work on the scene and
// settings objects held by the context.
const SettingsPages::Registration registration(SettingsRootItem::widgets, [](SettingsContext& context,
                                                                            QWidget* parent) {
    return SettingsPageViews{new SettingsWidgets(context.scene, context.portableSettings, context.recordingModel, parent),
                             new SettingsWidgetsDetail(context.scene, context.portableSettings, parent)};
});
} // namespace

} // namespace kestrin
