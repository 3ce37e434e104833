/*
 * Builds the inspector for one or more cue-light widgets: settings rows bound to all of them and,
 * for a single widget, a list of its groups, slots and blanks that can be reordered by dragging.
 * Rows put the dragged item into a drag state owned by the list, and the dividers between them
 * read it, mark the drop position and carry out the drop. Item edits go straight to the model. The
 * list is made anew as a whole after groupsChanged or a drop, always through a queued call, so the
 * widget that set off the change is not torn down while its handler still runs.
 */
#include "families/cuelight/views/CueLightWidgetEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetItemMime.h"
#include "views/common/HierarchicalFill.h"
#include "views/forms/FlowLayout.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValue.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/HeaderButtons.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

using W = CueLightWidget;
using Settings = W::Settings;
using Sources = std::vector<std::shared_ptr<W>>;
using Item = CueLightWidgetSlot;

QString L(const char* key) { return localized(key); }

// One setting of every widget; a write changes that setting alone.
template <class T, class V = T>
MultiBinding<V> bindSetting(const Sources& sources, T Settings::*member) {
    // V is the type the row works with and T the type stored. They differ for enum settings: the
    // position rows bind a GroupPosition member as std::int64_t, the value type of their choices.
    return bindSettingsMember<V>(sources, member);
}

// The toggle rows take a function that gives a caption for a value; this one gives none for either
// value.
std::optional<LocalizedStringResource> noCaption(bool) { return std::nullopt; }

QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    // A QLabel guesses the format by default and would render text that looks like markup; plain
    // text shows it as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The symbol a row's handle or button shows, named for the tests.
void markSymbol(QWidget* widget, AppSymbol symbol) {
    widget->setProperty("kestrinSymbol", QString::fromLatin1(systemName(symbol)));
}

// The label has no parent yet; the layout it is added to provides one. The owner serves only for
// drawing the symbol.
QLabel* handleImage(QWidget& owner) {
    auto* handle = new QLabel;
    handle->setObjectName(QStringLiteral("cueLightRowHandle"));
    handle->setPixmap(sectionSymbol(AppSymbol::commonReorderHandle, QSize(16, 16), owner));
    markSymbol(handle, AppSymbol::commonReorderHandle);
    return handle;
}

QToolButton* deleteButton(const char* objectName, const QString& help, QWidget& owner) {
    auto* remove = new QToolButton;
    remove->setObjectName(QString::fromLatin1(objectName));
    remove->setIcon(QIcon(sectionSymbol(AppSymbol::commonDismiss, QSize(14, 14), owner)));
    remove->setAutoRaise(true);
    remove->setToolTip(help);
    remove->setAccessibleName(help);
    markSymbol(remove, AppSymbol::commonDismiss);
    return remove;
}

// Both ends are allowed. The number field and the stepper of a slot share these limits, so neither
// can reach a value the other refuses.
constexpr std::int64_t minimumLight = 1;
constexpr std::int64_t maximumLight = 50;

} // namespace

// ---- divider ----

CueLightWidgetEditorSlotDivider::CueLightWidgetEditorSlotDivider(CueLightDropIndex index, CueLightDragState& state,
                                                                 QWidget* parent)
    : QFrame(parent), index_(index), state_(&state) {
    setAcceptDrops(true);
    setFixedHeight(12);
    // An index is a pair. An item of -2 stands for a place between top-level entries, -1 for the
    // place before a group's first slot, and 0 or more for the place after that slot.
    setObjectName(index.item == -2 ? QStringLiteral("cueLightGroupDivider") : QStringLiteral("cueLightSlotDivider"));
}

// Repaints this divider and, through the signal, the others of the list: when the shared index
// moves on, the divider that was marked before has to lose its bar too.
void CueLightWidgetEditorSlotDivider::refreshHighlight() {
    update();
    Q_EMIT highlightChanged();
}

namespace {
// Only this program's own item drags: another one can offer the same type.
bool isOwnDrag(const QDropEvent& event) { return isOwnItemDrag(event.mimeData(), Item::mimeType); }
} // namespace

void CueLightWidgetEditorSlotDivider::dragEnterEvent(QDragEnterEvent* event) {
    // Only the list's own items; the drop works on the shared drag item.
    if (!isOwnDrag(*event)) return event->ignore();
    // Entering comes first, then the update whose result decides whether the drag is accepted. Qt
    // sends move and drop events to a widget only after it has accepted the enter event.
    auto d = delegate();
    d.dropEntered();
    if (d.dropUpdated()) event->acceptProposedAction();
    else event->ignore();
    refreshHighlight();
}

void CueLightWidgetEditorSlotDivider::dragMoveEvent(QDragMoveEvent* event) {
    // Asked again on each move, as the answer belongs to the current state. A foreign drag is
    // turned down before the delegate is touched.
    if (isOwnDrag(*event) && delegate().dropUpdated())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CueLightWidgetEditorSlotDivider::dragLeaveEvent(QDragLeaveEvent*) {
    // The index is shared, and another divider may have claimed it by the time this leave arrives.
    // Clearing it without the test would take away that divider's mark.
    if (state_->dropIndex == index_) delegate().dropExited();
    refreshHighlight();
}

void CueLightWidgetEditorSlotDivider::dropEvent(QDropEvent* event) {
    auto d = delegate();
    if (!isOwnDrag(*event)) return event->ignore();
    // The signal below is emitted whether or not the drop succeeded, so the list is rebuilt from
    // the model in both cases. It comes last, after the event has been answered.
    if (d.performDrop()) event->acceptProposedAction();
    refreshHighlight();
    Q_EMIT dropped();
}

void CueLightWidgetEditorSlotDivider::paintEvent(QPaintEvent*) {
    if (!isHighlighted()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    // The bar is 4 high and centred: with the fixed height of 12 it starts at (12 - 4) / 2 = 4 and
    // ends at 8. The rest of the strip stays bare but still takes drops.
    painter.drawRoundedRect(QRectF(0, (height() - 4) / 2.0, width(), 4), 2, 2);
}

// ---- rows ----

CueLightWidgetEditorRow::CueLightWidgetEditorRow(std::shared_ptr<CueLightWidgetSlot> item, CueLightDragState& state,
                                                 QWidget* parent)
    : QFrame(parent), item_(std::move(item)), state_(&state) {}

void CueLightWidgetEditorRow::paintEvent(QPaintEvent*) {
    // A slot is what is neither blank nor has slots of its own. It gets another fill level than
    // groups and blanks, so it stands out from the group plate it lies on.
    const bool slot = !item_->isBlank() && !item_->slots();
    QPainter painter(this);
    HierarchicalFill::paintPlate(painter, QRectF(rect()),
                                 slot ? HierarchicalFill::Level::tertiary : HierarchicalFill::Level::quaternary, palette());
}

// Has to happen before the drag runs, because the dividers take the item from this shared state.
void CueLightWidgetEditorRow::beginDrag() { state_->dragItem = item_; }

void CueLightWidgetEditorRow::mousePressEvent(QMouseEvent* event) {
    // Any other button clears the flag, so a drag starts with the left button only. The point is
    // kept to measure the distance from the press.
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void CueLightWidgetEditorRow::mouseMoveEvent(QMouseEvent* event) {
    // Small movements stay a plain press. With a start distance of 10, going from (10, 10) to (14,
    // 17) gives 4 + 7 = 11 and starts the drag, while (13, 14) gives 7 and does not.
    if (!pressed_ || (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // Cleared first, so further moves with the button still down do not start a second drag.
    pressed_ = false;
    beginDrag();
    auto* drag = new QDrag(this);
    // release() gives up the mime data because QDrag takes ownership of it. exec() then returns
    // only when the drag has ended, and events go on being handled meanwhile.
    drag->setMimeData(item_->mimeData().release());
    drag->exec(Qt::MoveAction);
}

// ---- group list ----

CueLightWidgetEditorGroups::CueLightWidgetEditorGroups(std::shared_ptr<CueLightWidget> widget, QWidget* parent)
    : QWidget(parent), widget_(widget) {
    list_ = new QVBoxLayout(this);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // Queued, so a groupsChanged set off by a click in a row is handled after that click has
    // finished. The first rebuild is called directly to fill the list.
    connect(widget.get(), &W::groupsChanged, this, &CueLightWidgetEditorGroups::rebuild, Qt::QueuedConnection);
    rebuild();
}

// Returns null when no divider has this index. The pointer is good only until the next rebuild,
// which replaces the dividers.
CueLightWidgetEditorSlotDivider* CueLightWidgetEditorGroups::divider(CueLightDropIndex index) const {
    for (auto* d : dividers_)
        if (d->index() == index) return d;
    return nullptr;
}

// Makes a divider, adds it to the layout and records it. The record matters: the highlight update
// below and the drop connections at the end of rebuild() both go through dividers_.
CueLightWidgetEditorSlotDivider* CueLightWidgetEditorGroups::makeDivider(CueLightDropIndex index, QVBoxLayout* into) {
    auto* d = new CueLightWidgetEditorSlotDivider(index, state_);
    into->addWidget(d);
    dividers_.push_back(d);
    // Every divider compares its own position with the one shared index.
    connect(d, &CueLightWidgetEditorSlotDivider::highlightChanged, this, [this] {
        for (auto* other : dividers_) other->update();
    });
    return d;
}

// Builds the row of one slot: handle and name, light number, colour choice with its well, delete
// button. Controls write to the slot directly, and one itemChanged handler brings all of them up
// to date again.
QWidget* CueLightWidgetEditorGroups::makeSlotRow(const std::shared_ptr<CueLightWidgetSlot>& slot, CueLightWidget& widget) {
    auto* row = new CueLightWidgetEditorRow(slot, state_);
    row->setObjectName(QStringLiteral("cueLightSlotRow"));
    rows_.push_back(row);
    // The row's pieces go on over more lines in a narrow inspector; each
    // label stays with its field.
    FlowPieces pieces(row, {4, 4, 4, 4});
    auto* line = pieces.next();
    line->addWidget(handleImage(*row));
    line->addWidget(plainLabel(L("WIDGET_CUELIGHT_SLOT_NAME_LABEL")));
    // The handlers hold a weak reference and do nothing once the slot is gone. A strong one in a
    // connection made on the slot itself would let the slot keep itself alive for as long as that
    // connection lasts.
    std::weak_ptr<CueLightWidgetSlot> weak = slot;

    auto* name = new QLineEdit(slot->name());
    name->setObjectName(QStringLiteral("cueLightSlotNameField"));
    name->setPlaceholderText(L("WIDGET_CUELIGHT_SLOT_NAME_PLACEHOLDER"));
    name->setAccessibleName(L("WIDGET_CUELIGHT_SLOT_NAME_LABEL"));
    name->setMinimumWidth(90);
    // textEdited comes from typing only, so the setText() in the itemChanged handler below does
    // not write the name back.
    connect(name, &QLineEdit::textEdited, row, [weak](const QString& text) {
        if (auto s = weak.lock()) s->setName(text);
    });
    line->addWidget(name, 1);

    line = pieces.next();
    line->addWidget(plainLabel(L("WIDGET_CUELIGHT_SLOT_LIGHT_NUMBER_LABEL")));
    // Field and stepper use the same binding, over a list of just this slot, so both read and
    // write one value.
    const auto light = MultiBinding<std::int64_t>::over(
        std::vector<std::shared_ptr<CueLightWidgetSlot>>{slot}, [](CueLightWidgetSlot& s) { return s.light(); },
        [](CueLightWidgetSlot& s, const std::int64_t& value) { s.setLight(value); });
    // A number outside 1 to 50 is not stored; the field shows the item's again.
    auto* number = new MultiValueTextField(L("WIDGET_CUELIGHT_SLOT_LIGHT_NUMBER_LABEL"), light,
                                           IntegerFormatter(minimumLight, maximumLight),
                                           L("WIDGET_CUELIGHT_SLOT_LIGHT_NUMBER_PLACEHOLDER"));
    number->lineEdit()->setObjectName(QStringLiteral("cueLightSlotLightField"));
    number->setFixedWidth(60);
    line->addWidget(number);
    auto* stepper = new MultiStepperView(QString(), light, minimumLight, maximumLight);
    stepper->setObjectName(QStringLiteral("cueLightSlotLightStepper"));
    line->addWidget(stepper);

    line = pieces.next();
    line->addWidget(plainLabel(L("WIDGET_CUELIGHT_SLOT_LIGHT_COLOR_LABEL")));
    auto* selection = new QComboBox;
    selection->setObjectName(QStringLiteral("cueLightSlotColorPicker"));
    selection->setFixedWidth(100);
    selection->setAccessibleName(L("WIDGET_CUELIGHT_SLOT_LIGHT_COLOR_LABEL"));
    // The enum value travels as item data and is found again with findData(), so the order of the
    // entries need not match the enum's numbers.
    for (const auto c : Item::allColorSelections()) selection->addItem(Item::label(c), int(c));
    selection->setCurrentIndex(selection->findData(int(slot->colorSelection())));
    line->addWidget(selection);

    // The well takes a colour only for the custom choice, yet shows the
    // preset's at full strength; it is dimmed while the widget is disabled.
    auto* wellHolder = new QWidget;
    wellHolder->setObjectName(QStringLiteral("cueLightSlotColorWellHolder"));
    auto* wellLayout = new QHBoxLayout(wellHolder);
    wellLayout->setContentsMargins(0, 0, 0, 0);
    auto* well = new MultiColorPicker(
        L("WIDGET_CUELIGHT_SLOT_LIGHT_COLOR_LABEL"),
        MultiBinding<StoredColor>::over(std::vector<std::shared_ptr<CueLightWidgetSlot>>{slot},
                                        [](CueLightWidgetSlot& s) { return s.color(); },
                                        [](CueLightWidgetSlot& s, const StoredColor& c) { s.setColor(c); }),
        true);
    well->setObjectName(QStringLiteral("cueLightSlotColorWell"));
    well->setTitleVisible(false);
    // The well is disabled for presets, which must not pale their colour; hence full opacity here.
    // Dimming is left to the holder around it, so it tells of a disabled widget and nothing else.
    well->setDisabledOpacity(1);
    wellLayout->addWidget(well);
    auto* dim = new QGraphicsOpacityEffect(wellHolder);
    dim->setOpacity(0.4);
    wellHolder->setGraphicsEffect(dim);
    // The effect is always installed, and enabling it means dimming. It belongs to the holder,
    // which is also the context of the connection below, so the lambda cannot run after the effect
    // is gone.
    const auto showWidgetEnabled = [dim, common = &widget.common()] { dim->setEnabled(!common->enabled()); };
    showWidgetEnabled();
    connect(&widget.common(), &WidgetCommon::enabledChanged, wellHolder, showWidgetEnabled);
    const auto refreshWell = [well, weak] {
        const auto s = weak.lock();
        if (!s) return;
        // The enabled state is set before the refresh, which reads the colour belonging to the new
        // choice.
        well->setEnabled(s->colorSelection() == Item::ColorSelection::custom);
        well->refresh();
    };
    refreshWell();
    line->addWidget(wellHolder);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so updating the
    // box from the model does not set the choice again.
    connect(selection, &QComboBox::activated, row, [weak, selection, refreshWell](int index) {
        if (auto s = weak.lock()) s->setColorSelection(static_cast<Item::ColorSelection>(selection->itemData(index).toInt()));
        refreshWell();
    });
    // Edits made elsewhere show at once; a field being typed in keeps its text.
    connect(slot.get(), &CueLightWidgetSlot::itemChanged, row, [weak, name, number, stepper, selection, refreshWell] {
        const auto s = weak.lock();
        if (!s) return;
        // A field with focus is left as it is, and equal text is not set again. The other controls
        // are refreshed regardless.
        if (!name->hasFocus() && name->text() != s->name()) name->setText(s->name());
        number->refresh();
        stepper->refresh();
        selection->setCurrentIndex(selection->findData(int(s->colorSelection())));
        refreshWell();
    });
    // The row's menu offers the same removal as its delete button.
    row->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteAction = new QAction(L("WIDGET_CUELIGHT_DELETE_SLOT_BUTTON_TITLE"), row);
    connect(deleteAction, &QAction::triggered, row, [weak] {
        if (auto s = weak.lock()) s->deleteItem();
    });
    row->addAction(deleteAction);

    auto* remove = deleteButton("cueLightDeleteSlotButton", L("WIDGET_CUELIGHT_DELETE_SLOT_BUTTON_TITLE"), *row);
    connect(remove, &QToolButton::clicked, row, [weak] {
        if (auto s = weak.lock()) s->deleteItem();
    });
    line = pieces.next();
    line->addWidget(remove);
    return row;
}

// Throws away the whole content and makes it again from the model; nothing is carried over, so
// focus in a row is lost. If the widget no longer exists, the list ends up empty.
void CueLightWidgetEditorGroups::rebuild() {
    // The old holder goes later, taking its rows and dividers with it. The lists of raw pointers
    // are emptied right away, so no lookup or repaint reaches a widget about to be deleted.
    for (auto* w : built_) w->deleteLater();
    built_.clear();
    dividers_.clear();
    rows_.clear();
    const auto widget = widget_.lock();
    if (!widget) return;
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Without this one nothing could be dropped above the first entry, as the other top-level
    // dividers each follow an entry. It is also the only drop place when there are no entries.
    makeDivider({-1, -2}, stack);
    const auto& groups = widget->groups();
    // Two entries, the first a group with two slots and the second a blank, give the dividers
    // {-1,-2}, {0,-1}, {0,0}, {0,1}, {0,-2} and {1,-2} in this order.
    for (int i = 0; i < int(groups.size()); ++i) {
        const auto& item = groups[std::size_t(i)];
        auto* row = new CueLightWidgetEditorRow(item, state_);
        row->setObjectName(item->isBlank() ? QStringLiteral("cueLightBlankRow") : QStringLiteral("cueLightGroupRow"));
        rows_.push_back(row);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(4, 6, 4, 6);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->addWidget(handleImage(*row));
        std::weak_ptr<CueLightWidgetSlot> weak = item;
        // One line: a group's name field gives way first, and in a narrow
        // inspector the add button shows its symbol alone.
        if (item->slots()) {
            header->addWidget(plainLabel(L("WIDGET_CUELIGHT_GROUP_NAME_LABEL")));
            auto* name = new QLineEdit(item->name());
            name->setObjectName(QStringLiteral("cueLightGroupNameField"));
            name->setPlaceholderText(L("WIDGET_CUELIGHT_GROUP_NAME_PLACEHOLDER"));
            name->setAccessibleName(L("WIDGET_CUELIGHT_GROUP_NAME_LABEL"));
            name->setMaximumWidth(200);
            name->setMinimumWidth(60);
            connect(name, &QLineEdit::textEdited, row, [weak](const QString& text) {
                if (auto s = weak.lock()) s->setName(text);
            });
            header->addWidget(name, 1);
            auto* buttons = new HeaderButtons(row);
            auto* add = buttons->add(L("WIDGET_CUELIGHT_ADD_SLOT_BUTTON_TITLE"), AppSymbol::widgetCueLightSlot);
            add->setObjectName(QStringLiteral("cueLightAddSlotButton"));
            connect(add, &QToolButton::clicked, row, [weak] {
                if (auto s = weak.lock()) s->addSlot();
            });
            header->addWidget(buttons, 1);
        } else {
            // A blank has no name and no add button; the stretch keeps its delete button at the
            // trailing end, in line with the groups.
            header->addStretch();
        }
        auto* remove = deleteButton("cueLightDeleteItemButton", QString(), *row);
        connect(remove, &QToolButton::clicked, row, [weak] {
            if (auto s = weak.lock()) s->deleteItem();
        });
        header->addWidget(remove);
        column->addLayout(header);
        if (!item->isBlank() && item->slots()) {
            auto* slotStack = new QVBoxLayout;
            slotStack->setSpacing(0);
            // Placed even when the group has no slots, so an empty group can still take one by
            // dropping.
            makeDivider({i, -1}, slotStack);
            const auto& slots = *item->slots();
            for (int j = 0; j < int(slots.size()); ++j) {
                slotStack->addWidget(makeSlotRow(slots[std::size_t(j)], *widget));
                makeDivider({i, j}, slotStack);
            }
            column->addLayout(slotStack);
        }
        stack->addWidget(row);
        makeDivider({i, -2}, stack);
    }
    list_->addWidget(holder);
    built_.push_back(holder);
    // Covers all dividers, including those made inside groups. Queued, because dropped is emitted
    // from within a divider's own event handler and the rebuild replaces that divider.
    for (auto* d : dividers_)
        connect(d, &CueLightWidgetEditorSlotDivider::dropped, this, &CueLightWidgetEditorGroups::rebuild,
                Qt::QueuedConnection);
}

// ---- editor ----

CueLightWidgetEditor::CueLightWidgetEditor(WidgetEditorProxy<CueLightWidget> proxy, QWidget* parent)
    : QWidget(parent), proxy_(std::move(proxy)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& sources = proxy_.sources;
    // These helpers capture by reference and are used only while the constructor runs. What has to
    // live longer, such as the colour label below, takes copies.
    auto section = [&](AppSymbol symbol, const char* title) { return form_.section(symbol, L(title), layout, this); };
    auto add = [&](FormSection* s, const char* key, FormRow* row) {
        form_.add(s, key, row, sources, &W::settingsChanged);
    };
    // A row of colour wells, each with its short title, marked while the
    // widgets differ in any of them; in a narrow inspector the wells go on
    // on the next line rather than widening it.
    using ColorMember = StoredColor Settings::*;
    // Adds one row for several colour members. Each well edits its member in all the widgets,
    // while the label sums up whether any member differs among them.
    auto colors = [&](FormSection* s, const char* key, std::vector<std::pair<const char*, ColorMember>> wells) {
        auto* content = new QWidget;
        auto* line = new FlowLayout(content);
        for (const auto& [title, member] : wells)
            line->addWidget(new MultiColorPicker(L(title), bindSetting(sources, member), true));
        // Stored in the connections below, so it holds its own copies of the widgets and the
        // wells.
        auto label = [sources, wells] {
            bool mixed = false;
            // Two widgets with the same text colour but different backgrounds mark the whole row,
            // since one differing member is enough.
            for (const auto& [title, member] : wells) mixed = mixed || bindSetting(sources, member).isMixed();
            return markingMixed(L("WIDGET_CUELIGHT_COLORS_LABEL"), mixed);
        };
        auto* row = new AdaptiveLabeledContent(label(), content);
        add(s, key, row);
        // Connected for every widget, as a change in any one of them can make the values differ or
        // agree again. The row is the context, so the connections end with it.
        for (const auto& w : sources)
            connect(w.get(), &W::settingsChanged, row, [row, label] { row->setLabelText(label()); });
    };

    auto* configuration = section(AppSymbol::widgetConfig, "WIDGET_COMMON_CONFIGURATION_SECTION_TITLE");
    // The binding compares plain numbers, so the 1 and 2 of the choices have to be the values of
    // the enum. Writing goes through setOrientation() and not through the settings member, unlike
    // the toggles.
    add(configuration, "orientation",
        new MultiChoiceFieldRow(
            L("WIDGET_CUELIGHT_ORIENTATION_LABEL"),
            MultiBinding<std::int64_t>::over(
                sources, [](W& w) { return std::int64_t(w.settings().orientation); },
                [](W& w, const std::int64_t& v) { w.setOrientation(static_cast<W::Orientation>(v)); }),
            {{1, W::label(W::Orientation::horizontal)}, {2, W::label(W::Orientation::vertical)}}));

    groupsSection_ = section(AppSymbol::widgetCueLightGroup, "WIDGET_CUELIGHT_GROUPS_SECTION_TITLE");
    // Both show toggles are check boxes, the default toggle style, tinted like the switches.
    add(groupsSection_, "showGroup",
        new MultiToggleFieldRow(L("WIDGET_CUELIGHT_SHOW_GROUPS_SLOTS_LABEL"), bindSetting(sources, &Settings::showGroup),
                                noCaption, FieldToggleStyle::checkBox));
    // Called here so that the position rows land between the toggle and the text size; it needs
    // groupsSection_, which was set just above.
    rebuildPositionRow();
    // Read as stored; every written size is brought into 5 to 400 points.
    add(groupsSection_, "groupTextSize",
        new WidgetFontSizeEditor(MultiBinding<double>::over(
            sources, [](W& w) { return w.settings().groupTextSize; },
            [](W& w, const double& v) { w.setGroupTextPointSize(v); })));
    colors(groupsSection_, "groupColors",
           {{"WIDGET_CUELIGHT_TEXT_COLOR_COMPACT_LABEL", &Settings::groupTextColor},
            {"WIDGET_CUELIGHT_BACKGROUND_COLOR_COMPACT_LABEL", &Settings::groupBackgroundColor}});
    // Any widget's change leads here, but only the first one's orientation counts. Comparing with
    // offeredFor_ skips the work for all other settings.
    for (const auto& w : sources)
        connect(w.get(), &W::settingsChanged, this, [this] {
            if (!proxy_.sources.empty() && proxy_.sources.front()->settings().orientation != offeredFor_)
                rebuildPositionRow();
        });

    auto* slotsSection = section(AppSymbol::widgetCueLightSlot, "WIDGET_CUELIGHT_SLOTS_SECTION_TITLE");
    add(slotsSection, "showName",
        new MultiToggleFieldRow(L("WIDGET_CUELIGHT_SHOW_GROUPS_SLOTS_LABEL"), bindSetting(sources, &Settings::showName),
                                noCaption, FieldToggleStyle::checkBox));
    colors(slotsSection, "slotColors",
           {{"WIDGET_CUELIGHT_TEXT_COLOR_COMPACT_LABEL", &Settings::slotTextColor},
            {"WIDGET_CUELIGHT_BACKGROUND_COLOR_COMPACT_LABEL", &Settings::slotBackgroundColor},
            {"WIDGET_CUELIGHT_BLANK_COLOR_COMPACT_LABEL", &Settings::blankSlotBackgroundColor}});

    // The list shows the entries of one widget and cannot stand for several, so the section with
    // its add buttons is left out for any other number of widgets.
    if (sources.size() == 1) {
        const auto& widget = sources.front();
        auto* layoutSection = section(AppSymbol::widgetCueLightLayout, "WIDGET_CUELIGHT_LAYOUT_SECTION_TITLE");
        // In the header line after the title, in the body font.
        auto* buttons = new HeaderButtons;
        buttons->setObjectName(QStringLiteral("cueLightAddButtons"));
        buttons->setFont(font());
        addGroup_ = buttons->add(L("WIDGET_CUELIGHT_ADD_GROUP_BUTTON_TITLE"), AppSymbol::widgetCueLightGroup);
        addGroup_->setObjectName(QStringLiteral("cueLightAddGroupButton"));
        addBlank_ = buttons->add(L("WIDGET_CUELIGHT_ADD_BLANK_BUTTON_TITLE"), AppSymbol::widgetCueLightBlank);
        addBlank_->setObjectName(QStringLiteral("cueLightAddBlankButton"));
        // The buttons do not keep the widget alive, and a click after it is gone does nothing.
        std::weak_ptr<W> weak = widget;
        connect(addGroup_, &QToolButton::clicked, this, [weak] {
            if (auto w = weak.lock()) w->addGroup();
        });
        connect(addBlank_, &QToolButton::clicked, this, [weak] {
            if (auto w = weak.lock()) w->addBlank();
        });
        layoutSection->addHeaderWidget(buttons);
        groups_ = new CueLightWidgetEditorGroups(widget);
        layoutSection->addWidget(groups_);
    }
    layout->addStretch();
}

// Makes the two position rows on the first call and afterwards only switches between them. Both
// edit the same groupPosition setting; they differ in the choices offered.
void CueLightWidgetEditor::rebuildPositionRow() {
    const auto& sources = proxy_.sources;
    // The positions offered follow the first widget's orientation only.
    offeredFor_ = sources.empty() ? W::Orientation::horizontal : sources.front()->settings().orientation;
    if (!positionRow_) {
        auto make = [&](std::vector<W::GroupPosition> offered, const char* key) {
            std::vector<FieldChoice> choices;
            for (const auto p : offered) choices.push_back({std::int64_t(p), W::label(p)});
            // Each choice carries the enum value as a number, the type the binding reads and
            // writes.
            auto* row = new MultiChoiceFieldRow(
                L("WIDGET_CUELIGHT_GROUP_POSITION_LABEL"),
                bindSetting<W::GroupPosition, std::int64_t>(sources, &Settings::groupPosition), choices);
            form_.add(groupsSection_, key, row, sources, &W::settingsChanged);
            return row;
        };
        // Separate keys let row() tell the two apart. Both rows stay in the form, and both are
        // refreshed on settingsChanged, so the hidden one is current when it is shown.
        positionRow_ = make({W::GroupPosition::top, W::GroupPosition::bottom}, "groupPosition");
        verticalPositionRow_ = make({W::GroupPosition::leading, W::GroupPosition::trailing}, "groupPositionVertical");
    }
    // One row is visible at a time: top and bottom for a horizontal grid, leading and trailing for
    // a vertical one.
    const bool vertical = offeredFor_ == W::Orientation::vertical;
    positionRow_->setVisible(!vertical);
    verticalPositionRow_->setVisible(vertical);
}

// Finds a row by the key it was added under, such as "groupTextSize" or "slotColors".
FormRow* CueLightWidgetEditor::row(const char* key) const { return form_.row(key); }

namespace {
// Constructed during static initialization; it links the editor type with the widget type it
// edits.
const WidgetEditors::EditorRegistration<CueLightWidgetEditor, CueLightWidget> editor;
} // namespace

} // namespace kestrin
