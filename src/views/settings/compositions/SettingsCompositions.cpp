#include "views/settings/compositions/SettingsCompositions.h"

#include "foundation/AppShortcut.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionResolutionView.h"
#include "views/composition/CompositionSectionHeader.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/StepperRow.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/SecondaryClick.h"
#include "views/settings/SettingsPages.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QIcon symbolIcon(AppSymbol symbol, const QWidget* widget) {
    return QIcon(ConnectionStatusStyle::symbol(symbol, widget->palette().color(QPalette::ButtonText), QSize(16, 16)));
}

std::vector<QUuid> idsOf(const std::vector<std::shared_ptr<Composition>>& compositions) {
    std::vector<QUuid> ids;
    for (const auto& composition : compositions) ids.push_back(composition->id());
    return ids;
}

// Raises the confirmation for these compositions; nothing for none.
void raiseDelete(SceneViewModel& scene, const std::vector<std::shared_ptr<Composition>>& targets) {
    if (targets.empty()) return;
    scene.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteCompositions, idsOf(targets)));
}

// Copies at the end of the list; the copies alone become the selection.
void duplicate(SceneViewModel& scene, PortableSettings& document, const std::set<QUuid>& ids) {
    const std::set<QUuid> copies = document.duplicateCompositions(ids);
    std::set<SettingsCompositionsItem> items;
    for (const QUuid& id : copies) items.insert(SettingsCompositionsItem::composition(id));
    scene.setSettingsCompositionsItems(std::move(items));
}

QLabel* statusSymbol(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(18, 18);
    return label;
}

// A green check mark while the flag holds, a secondary cross while not.
void showStatus(QLabel* label, bool on) {
    const qreal ratio = label->devicePixelRatioF();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(on ? ConnectionStatusStyle::green() : ConnectionStatusStyle::secondary(), 2.2, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    if (on) {
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4.5)}));
    } else {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    painter.end();
    label->setPixmap(pixmap);
    label->setAccessibleName(on ? QStringLiteral("\u2713") : QStringLiteral("\u2717"));
}

// A status symbol and a button side by side.
QWidget* statusAndButton(QLabel* symbol, QPushButton* button, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    symbol->setParent(box);
    button->setParent(box);
    layout->addWidget(symbol);
    layout->addWidget(button);
    layout->addStretch(1);
    return box;
}

const IntegerFormatter oscIdFormatter(1, Composition::maximumOscId);

} // namespace

// ---- List ----

SettingsCompositionsList::SettingsCompositionsList(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QListWidget(parent), scene_(scene), document_(document) {
    setObjectName("settingsCompositionsList");
    setAccessibleName(text("COMMON_SETTINGS_COMPOSITIONS_TITLE"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(false);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        std::set<SettingsCompositionsItem> items;
        for (const auto* item : selectedItems())
            items.insert(SettingsCompositionsItem::composition(item->data(Qt::UserRole).toUuid()));
        scene_.setSettingsCompositionsItems(std::move(items));
    });
    connect(&document_, &PortableSettings::compositionsChanged, this, &SettingsCompositionsList::rebuild);
    connect(&scene_, &SceneViewModel::settingsCompositionsItemsChanged, this, &SettingsCompositionsList::showSelection);
    rebuild();
}

QUuid SettingsCompositionsList::idAt(int row) const {
    const auto* entry = item(row);
    return entry ? entry->data(Qt::UserRole).toUuid() : QUuid();
}

int SettingsCompositionsList::rowOf(const QUuid& id) const {
    for (int row = 0; row < count(); ++row)
        if (idAt(row) == id) return row;
    return -1;
}

void SettingsCompositionsList::rebuild() {
    updating_ = true;
    clear();
    for (const auto& composition : document_.compositions()) {
        auto* entry = new QListWidgetItem(this);
        entry->setData(Qt::UserRole, composition->id());
        auto* row = new CompositionListItem(*composition, document_, this);
        entry->setSizeHint(row->sizeHint());
        setItemWidget(entry, row);
    }
    updating_ = false;
    showSelection();
}

void SettingsCompositionsList::showSelection() {
    updating_ = true;
    const std::set<QUuid> selected = scene_.selectedSettingsCompositionIds();
    for (int row = 0; row < count(); ++row) item(row)->setSelected(selected.count(idAt(row)) > 0);
    updating_ = false;
}

QStringList SettingsCompositionsList::mimeTypes() const { return {QString::fromLatin1(mimeType)}; }

QMimeData* SettingsCompositionsList::mimeData(const QList<QListWidgetItem*>& items) const {
    QStringList ids;
    for (const auto* entry : items) ids << entry->data(Qt::UserRole).toUuid().toString(QUuid::WithoutBraces);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), ids.join(QLatin1Char('\n')).toUtf8());
    return data;
}

void SettingsCompositionsList::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(mimeType))) return event->ignore();
    QListWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void SettingsCompositionsList::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(mimeType))) return event->ignore();
    QListWidget::dragMoveEvent(event);
    event->acceptProposedAction();
}

void SettingsCompositionsList::dropEvent(QDropEvent* event) {
    const QByteArray data = event->mimeData()->data(QString::fromLatin1(mimeType));
    if (data.isEmpty()) return event->ignore();
    std::vector<std::size_t> offsets;
    for (const QString& text : QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int row = rowOf(QUuid::fromString(text));
        if (row >= 0) offsets.push_back(std::size_t(row));
    }
    // Before the row under the pointer, or after it in its lower half.
    const QPoint position = event->position().toPoint();
    int destination = count();
    if (auto* target = itemAt(position)) {
        destination = row(target);
        if (position.y() > visualItemRect(target).center().y()) ++destination;
    }
    // The document reorders; the list rebuilds from it. The rows the drag
    // took are not removed by the view.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (offsets.empty()) return;
    std::sort(offsets.begin(), offsets.end());
    document_.moveCompositions(offsets, std::size_t(destination));
}

// ---- Page ----

SettingsCompositions::SettingsCompositions(SceneViewModel& scene, PortableSettings& document, RecordingModel* recording,
                                           QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), recording_(recording) {
    setObjectName("settingsCompositions");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName("settingsCompositionsToolBar");
    bar->setIconSize(QSize(16, 16));
    SettingsPages::addListTitle(SettingsRootItem::compositions, *bar);
    sortAscending_ = bar->addAction(symbolIcon(AppSymbol::commonSortAscending, this), QString());
    sortAscending_->setObjectName("sortCompositionsAscending");
    connect(sortAscending_, &QAction::triggered, this, [this] { document_.sortCompositionsByName(true); });
    sortDescending_ = bar->addAction(symbolIcon(AppSymbol::commonSortDescending, this), QString());
    sortDescending_->setObjectName("sortCompositionsDescending");
    connect(sortDescending_, &QAction::triggered, this, [this] { document_.sortCompositionsByName(false); });
    // Symbols only, without hover texts; the names are for screen readers.
    bar->widgetForAction(sortAscending_)->setAccessibleName(text("COMPOSITION_LIST_SORT_ASCENDING_BUTTON_HELP"));
    bar->widgetForAction(sortDescending_)->setAccessibleName(text("COMPOSITION_LIST_SORT_DESCENDING_BUTTON_HELP"));
    add_ = new AddCompositionButton(document_, scene_, recording_, bar);
    bar->addWidget(add_);
    layout->addWidget(bar);

    list_ = new SettingsCompositionsList(scene_, document_, this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    SecondaryClick::keepSelection(*list_);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const int row = list_->indexAt(position).row();
        if (row < 0) return;
        QMenu* menu = makeContextMenu(row);
        menu->exec(list_->viewport()->mapToGlobal(position));
        menu->deleteLater();
    });
    layout->addWidget(list_, 1);

    if (recording_) {
        connect(&recording_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsCompositions::updateBusy);
    }
    updateBusy();
}

bool SettingsCompositions::busy() const {
    return recording_ && recording_->view().recordingButtonState() != RecordButtonState::stopped;
}

void SettingsCompositions::updateBusy() {
    const bool enabled = !busy();
    sortAscending_->setEnabled(enabled);
    sortDescending_->setEnabled(enabled);
    add_->setEnabled(enabled);
}

QMenu* SettingsCompositions::makeContextMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setObjectName("settingsCompositionsMenu");
    menu->setToolTipsVisible(true);
    const QUuid clicked = list_->idAt(row);
    const std::set<QUuid> selected = scene_.selectedSettingsCompositionIds();
    // The whole selection when the clicked row is in it, else the clicked row alone.
    const bool inSelection = selected.count(clicked) > 0;
    const std::set<QUuid> targets = inSelection ? selected : std::set<QUuid>{clicked};

    auto* remove = menu->addAction(FormStyle::buttonText(text("COMMON_DELETE_BUTTON_TITLE")));
    remove->setObjectName("deleteComposition");
    connect(remove, &QAction::triggered, this, [this, targets] { raiseDelete(scene_, document_.compositions(targets)); });
    auto* removeAll = menu->addAction(FormStyle::buttonText(text("COMMON_DELETE_ALL_BUTTON_TITLE")));
    removeAll->setObjectName("deleteAllCompositions");
    connect(removeAll, &QAction::triggered, this, [this] {
        scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllCompositions));
    });
    menu->addSeparator();
    auto* copy = menu->addAction(FormStyle::buttonText(text("COMMON_DUPLICATE_BUTTON_TITLE")));
    copy->setObjectName("duplicateComposition");
    copy->setToolTip(Texts::compositionListDuplicateSomeButtonHelp(std::int64_t(selected.size())).resolved());
    connect(copy, &QAction::triggered, this, [this, targets] { duplicate(scene_, document_, targets); });
    menu->addSeparator();
    auto* activate = menu->addAction(FormStyle::buttonText(text("COMPOSITION_ACTIVATE_BUTTON_TITLE")));
    activate->setObjectName("activateComposition");
    activate->setEnabled(clicked != document_.activeCompositionId() && selected.size() < 2);
    connect(activate, &QAction::triggered, this,
            [this, clicked] { document_.activateComposition(clicked, CompositionChangeReason::userSelection); });
    if (busy())
        for (auto* action : menu->actions()) action->setEnabled(false);
    return menu;
}

// ---- Editor ----

SettingsCompositionsDetailEditor::SettingsCompositionsDetailEditor(SceneViewModel& scene, PortableSettings& document,
                                                                   Composition& composition,
                                                                   std::vector<std::int64_t> compositionOscIds,
                                                                   QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), composition_(&composition),
      oscIds_(std::move(compositionOscIds)) {
    setObjectName("settingsCompositionsDetailEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* general = new FormSection(QString(), this);
    general->addWidget(compositionSectionHeader(AppSymbol::commonGeneral, text("COMPOSITION_GENERAL_SECTION_TITLE"),
                                                general));
    QPointer<Composition> edited(&composition);
    name_ = new MultiTextField(text("COMPOSITION_NAME_LABEL"),
                               MultiBinding<QString>(std::vector<MultiBinding<QString>::Source>{
                                   {[edited]() -> std::optional<QString> {
                                        if (edited) return edited->name();
                                        return std::nullopt;
                                    },
                                    [edited](const QString& name) {
                                        if (edited) edited->setName(name);
                                    }}}),
                               text("COMPOSITION_NAME_PLACEHOLDER"));
    name_->lineEdit()->setObjectName("compositionNameField");
    name_->refreshOn(&composition, &Composition::nameChanged);
    general->addRow(new AdaptiveLabeledContent(text("COMPOSITION_NAME_LABEL"), name_));

    defaultSymbol_ = statusSymbol(this);
    makeDefault_ = new QPushButton(FormStyle::buttonText(text("COMPOSITION_MAKE_DEFAULT_BUTTON_TITLE")), this);
    makeDefault_->setObjectName("compositionMakeDefaultButton");
    connect(makeDefault_, &QPushButton::clicked, this, [this] {
        if (!composition_) return;
        // A composition no longer in a document has no default to take.
        auto* owner = dynamic_cast<PortableSettings*>(composition_->portableSettings());
        if (!owner) return;
        owner->setDefaultComposition(composition_->resolution(), *composition_);
    });
    defaultRow_ = new CaptionedRow(text("COMPOSITION_DEFAULT_LABEL"), std::nullopt, true,
                                   statusAndButton(defaultSymbol_, makeDefault_, this));
    general->addRow(defaultRow_);

    activeSymbol_ = statusSymbol(this);
    activate_ = new QPushButton(FormStyle::buttonText(text("COMPOSITION_ACTIVATE_BUTTON_TITLE")), this);
    activate_->setObjectName("compositionActivateButton");
    connect(activate_, &QPushButton::clicked, this, [this] {
        if (composition_) document_.activateComposition(composition_->id(), CompositionChangeReason::userSelection);
    });
    activeRow_ = new AdaptiveLabeledContent(text("COMPOSITION_ACTIVATE_LABEL"),
                                            statusAndButton(activeSymbol_, activate_, this));
    general->addRow(activeRow_);
    layout->addWidget(general);

    resolution_ = new CompositionResolutionView(composition, &document_, this);
    layout->addWidget(resolution_);

    auto* actions = new FormSection(QString(), this);
    actions->addWidget(compositionSectionHeader(AppSymbol::actions, text("COMPOSITION_ACTIONS_SECTION_TITLE"), actions));
    StepperRow::Options options;
    options.keyboardHint = KeyboardHint::numberPad;
    oscId_ = new StepperRow(text("COMPOSITION_OSC_ID_LABEL"), text("COMPOSITION_OSC_ID_PLACEHOLDER"),
                            {[edited]() -> std::int64_t { return edited ? edited->oscId() : 1; },
                             [edited](const std::int64_t& id) {
                                 if (edited) edited->setOscId(id);
                             }},
                            oscIdFormatter.minimum(), oscIdFormatter.maximum(), oscIdFormatter, options);
    oscId_->field()->lineEdit()->setObjectName("compositionOscIdField");
    actions->addRow(oscId_);
    jumpRow_ = new CompositionActionsJumpButton(scene_, this);
    jump_ = jumpRow_->buttons().front();
    actions->addRow(jumpRow_);
    layout->addWidget(actions);
    layout->addStretch(1);

    for (auto signal : {&Composition::defaultForResolutionChanged, &Composition::resolutionPresetChanged,
                        &Composition::oscIdChanged})
        connect(&composition, signal, this, &SettingsCompositionsDetailEditor::refresh);
    connect(&document_, &PortableSettings::activeCompositionIdChanged, this, &SettingsCompositionsDetailEditor::refresh);
    refresh();
}

QLineEdit* SettingsCompositionsDetailEditor::nameField() const { return name_->lineEdit(); }

void SettingsCompositionsDetailEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void SettingsCompositionsDetailEditor::setCompositionOscIds(std::vector<std::int64_t> ids) {
    oscIds_ = std::move(ids);
    refresh();
}

void SettingsCompositionsDetailEditor::refresh() {
    if (!composition_) return;
    const bool isDefault = composition_->defaultForResolution();
    const QString presetTitle = title(composition_->resolutionPreset()).resolved();
    defaultRow_->setCaption(isDefault ? Texts::compositionResolutionDefaultActiveInfo(presetTitle)
                                      : Texts::compositionResolutionDefaultInactiveInfo(presetTitle));
    showStatus(defaultSymbol_, isDefault);
    makeDefault_->setEnabled(!isDefault);

    const bool active = composition_->id() == document_.activeCompositionId();
    showStatus(activeSymbol_, active);
    // The row takes no input while active; its check mark stays green.
    activeRow_->label()->setEnabled(!active);
    activate_->setEnabled(!active);

    // The composition counts itself once: two users mean a shared number.
    const std::int64_t id = composition_->oscId();
    const auto users = std::count(oscIds_.begin(), oscIds_.end(), id);
    if (users < 2) {
        const ActionsSettings& actions = document_.actions();
        const QString prefix =
            actions.useOSCActionsId ? QString::number(actions.oscActionsId) + QStringLiteral("/") : QString();
        oscId_->setCaption(Texts::compositionOscIdInfo(prefix, id));
        oscId_->setValid(true);
    } else {
        oscId_->setCaption(LocalizedStringResource::plain("COMPOSITION_OSC_ID_WARNING"));
        oscId_->setValid(false);
    }
    oscId_->refresh();
}

// ---- Detail ----

SettingsCompositionsDetail::SettingsCompositionsDetail(SceneViewModel& scene, PortableSettings& document,
                                                       QWidget* parent, RecordingModel* recording)
    : QWidget(parent), scene_(scene), document_(document), recording_(recording) {
    setObjectName("settingsCompositionsDetail");
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const char* name, AppSymbol symbol) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(symbolIcon(symbol, this));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(b);
        return b;
    };
    activate_ = button("compositionDetailActivate", AppSymbol::compositionMakeActive);
    activate_->setText(FormStyle::buttonText(text("COMPOSITION_ACTIVATE_BUTTON_TITLE")));
    connect(activate_, &QToolButton::clicked, this, &SettingsCompositionsDetail::activateSelected);
    // Delete and Duplicate are symbols alone; their help says how many.
    delete_ = button("compositionDetailDelete", AppSymbol::commonDelete);
    delete_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(delete_, &QToolButton::clicked, this, &SettingsCompositionsDetail::deleteSelected);
    duplicate_ = button("compositionDetailDuplicate", AppSymbol::commonCopy);
    duplicate_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Command-D from anywhere in the pane.
    auto* duplicateAction = new QAction(this);
    AppShortcuts::apply(*duplicateAction, AppShortcut::duplicate);
    duplicateAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(duplicateAction, &QAction::triggered, this, [this] {
        if (duplicate_->isEnabled()) duplicateSelected();
    });
    addAction(duplicateAction);
    connect(duplicate_, &QToolButton::clicked, this, &SettingsCompositionsDetail::duplicateSelected);
    layout->addLayout(buttons);

    // A window made small scrolls the form rather than squeezing its rows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("settingsCompositionsScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stack_ = new QStackedWidget(scroll);
    scroll->setWidget(stack_);
    layout->addWidget(scroll, 1);
    form_ = scroll;
    note_ = new QLabel(stack_);
    note_->setObjectName("settingsCompositionsNote");
    note_->setTextFormat(Qt::PlainText);
    note_->setAlignment(Qt::AlignCenter);
    // At the inset of the editor's form rows.
    note_->setContentsMargins(12, 8, 12, 8);
    empty_ = new QWidget(stack_);
    editorPage_ = new QWidget(stack_);
    auto* editorLayout = new QVBoxLayout(editorPage_);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(note_);
    stack_->addWidget(empty_);
    stack_->addWidget(editorPage_);

    connect(&scene_, &SceneViewModel::settingsCompositionsItemsChanged, this, &SettingsCompositionsDetail::showItems);
    connect(&document_, &PortableSettings::compositionsChanged, this, &SettingsCompositionsDetail::showItems);
    connect(&document_, &PortableSettings::activeCompositionIdChanged, this, &SettingsCompositionsDetail::updateButtons);
    if (recording_)
        connect(&recording_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsCompositionsDetail::lockWhileRecording);
    showItems();
    lockWhileRecording();
}

void SettingsCompositionsDetail::lockWhileRecording() {
    // The window's lock of the detail column, all but the toolbar group:
    // activating, deleting and duplicating stay at hand during a show.
    form_->setEnabled(!recording_ || recording_->view().recordingButtonState() == RecordButtonState::stopped);
}

std::vector<std::int64_t> SettingsCompositionsDetail::oscIds() const {
    std::vector<std::int64_t> ids;
    for (const auto& composition : document_.compositions()) ids.push_back(composition->oscId());
    return ids;
}

void SettingsCompositionsDetail::followOscIds() {
    for (const auto& composition : followed_)
        if (composition) disconnect(composition, &Composition::oscIdChanged, this, nullptr);
    followed_.clear();
    for (const auto& composition : document_.compositions()) {
        followed_.emplace_back(composition.get());
        connect(composition.get(), &Composition::oscIdChanged, this, [this] {
            if (editor_) editor_->setCompositionOscIds(oscIds());
        });
    }
}

void SettingsCompositionsDetail::showItems() {
    followOscIds();
    const auto& items = scene_.settingsCompositionsItems();
    std::shared_ptr<Composition> shown;
    if (items.size() == 1) shown = document_.composition(items.begin()->id);
    // The editor belongs to one composition; another one gets a fresh editor.
    if (editor_ && (!shown || !editor_->composition() || editor_->composition()->runningId() != shown->runningId())) {
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (items.empty()) {
        note_->setText(text("COMPOSITION_LIST_NONE_SELECTED_INFO"));
        note_->setAlignment(Qt::AlignCenter);
        stack_->setCurrentWidget(note_);
    } else if (items.size() > 1) {
        // The count is a row of the form, at its leading edge; only the
        // note for nothing selected stands in the middle.
        note_->setText(Texts::compositionListSelectedCountInfo(std::int64_t(items.size())).resolved());
        note_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        stack_->setCurrentWidget(note_);
    } else if (!shown) {
        stack_->setCurrentWidget(empty_);
    } else {
        if (!editor_) {
            editor_ = new SettingsCompositionsDetailEditor(scene_, document_, *shown, oscIds(), editorPage_);
            editorPage_->layout()->addWidget(editor_);
        } else {
            editor_->setCompositionOscIds(oscIds());
        }
        stack_->setCurrentWidget(editorPage_);
    }
    updateButtons();
}

void SettingsCompositionsDetail::updateButtons() {
    const std::set<QUuid> selected = scene_.selectedSettingsCompositionIds();
    const bool one = selected.size() == 1;
    const auto composition = one ? document_.composition(*selected.begin()) : nullptr;
    activate_->setEnabled(composition && composition->id() != document_.activeCompositionId());
    delete_->setEnabled(!selected.empty());
    delete_->setToolTip(Texts::compositionListDeleteSomeButtonHelp(std::int64_t(selected.size())).resolved());
    duplicate_->setEnabled(!selected.empty());
    duplicate_->setToolTip(Texts::compositionListDuplicateSomeButtonHelp(std::int64_t(selected.size())).resolved());
    // Symbols alone: their help names them to a screen reader.
    delete_->setAccessibleName(delete_->toolTip());
    duplicate_->setAccessibleName(duplicate_->toolTip());
}

void SettingsCompositionsDetail::activateSelected() {
    const std::set<QUuid> selected = scene_.selectedSettingsCompositionIds();
    if (selected.size() != 1) return;
    if (auto composition = document_.composition(*selected.begin()))
        document_.activateComposition(composition->id(), CompositionChangeReason::userSelection);
}

void SettingsCompositionsDetail::deleteSelected() {
    raiseDelete(scene_, document_.compositions(scene_.selectedSettingsCompositionIds()));
}

void SettingsCompositionsDetail::duplicateSelected() {
    const std::set<QUuid> selected = scene_.selectedSettingsCompositionIds();
    if (!selected.empty()) duplicate(scene_, document_, selected);
}

namespace {
const SettingsPages::Registration registration(SettingsRootItem::compositions, [](SettingsContext& context,
                                                                                 QWidget* parent) {
    return SettingsPageViews{
        new SettingsCompositions(context.scene, context.portableSettings, context.recordingModel, parent),
        new SettingsCompositionsDetail(context.scene, context.portableSettings, parent, context.recordingModel),
        true};
});
} // namespace

} // namespace kestrin
