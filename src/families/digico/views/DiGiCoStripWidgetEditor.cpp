#include "families/digico/views/DiGiCoStripWidgetEditor.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetItemMime.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/HierarchicalFill.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValue.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"
#include "views/forms/Stepper.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

using W = DiGiCoStripWidget;
using Settings = W::Settings;
using Sources = std::vector<std::shared_ptr<W>>;

// One setting of every widget; a write changes that setting alone.
template <class T, class V = T>
MultiBinding<V> bindSetting(const Sources& sources, T Settings::*member) {
    return bindSettingsMember<V>(sources, member);
}

// Text sizes are written within the range the widget draws.
MultiBinding<double> bindSize(const Sources& sources, double Settings::*member) {
    return MultiBinding<double>::over(
        sources, [member](W& w) { return w.settings().*member; },
        [member](W& w, const double& value) {
            auto s = w.settings();
            s.*member = std::clamp(value, WidgetFontSize::minimum, WidgetFontSize::maximum);
            w.setSettings(s);
        });
}

std::optional<LocalizedStringResource> noCaption(bool) { return std::nullopt; }

QString L(const char* key) { return localized(key); }

// A one-line plain text that is cut short with an ellipsis rather than
// widening its row.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(const QString& text) : QLabel(text) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(QStringLiteral("M…")), sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        painter.drawText(box, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

} // namespace

DiGiCoStripWidgetEditor::DiGiCoStripWidgetEditor(WidgetEditorProxy<DiGiCoStripWidget> proxy, QWidget* parent)
    : QWidget(parent), proxy_(std::move(proxy)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& sources = proxy_.sources;

    auto section = [&](AppSymbol symbol, const char* title) { return form_.section(symbol, L(title), layout, this); };
    auto add = [&](FormSection* s, const char* key, FormRow* row) {
        form_.add(s, key, row, sources, &W::settingsChanged);
    };
    auto toggle = [&](FormSection* s, const char* key, bool Settings::*member,
                      FieldToggleStyle style = FieldToggleStyle::switchStyle) {
        add(s, key, new MultiToggleFieldRow(L(key), bindSetting(sources, member), noCaption, style));
    };
    // The three text colour rows share one label; the section says which is meant.
    auto color = [&](FormSection* s, const char* key, StoredColor Settings::*member) {
        const char* title = "WIDGET_DIGICO_STRIP_TEXT_COLOR_LABEL";
        auto* picker = new MultiColorPicker(L(title), bindSetting(sources, member), true);
        picker->setTitleVisible(false);
        auto* row = new AdaptiveLabeledContent(labelMarkingMixed(L(title), bindSetting(sources, member)), picker);
        add(s, key, row);
        for (const auto& w : sources)
            connect(w.get(), &W::settingsChanged, row, [row, sources, member, title] {
                row->setLabelText(labelMarkingMixed(L(title), bindSetting(sources, member)));
            });
    };

    auto* configuration = section(AppSymbol::widgetConfig, "WIDGET_COMMON_CONFIGURATION_SECTION_TITLE");
    add(configuration, "WIDGET_DIGICO_STRIP_ORIENTATION_LABEL",
        new MultiChoiceFieldRow(L("WIDGET_DIGICO_STRIP_ORIENTATION_LABEL"),
                                bindSetting<DiGiCoStripOrientation, std::int64_t>(sources, &Settings::orientation),
                                {{1, L("WIDGET_DIGICO_STRIP_ORIENTATION_HORIZONTAL_LABEL")},
                                 {2, L("WIDGET_DIGICO_STRIP_ORIENTATION_VERTICAL_LABEL")}}));
    std::vector<FieldChoice> buses;
    for (const auto b : allWidgetDiGiCoBusTypes()) buses.push_back({static_cast<std::int64_t>(b), label(b)});
    add(configuration, "WIDGET_DIGICO_BUS_TYPE_LABEL",
        new MultiChoiceFieldRow(L("WIDGET_DIGICO_BUS_TYPE_LABEL"),
                                bindSetting<WidgetDiGiCoBusType, std::int64_t>(sources, &Settings::busType), buses));

    // One row, two wells; marked when either colour differs.
    auto* colors = section(AppSymbol::widgetDiGiCoStripSlot, "WIDGET_DIGICO_STRIP_SLOTS_SECTION_TITLE");
    auto* wells = new QWidget;
    auto* wellsLayout = new QHBoxLayout(wells);
    wellsLayout->setContentsMargins(0, 0, 0, 0);
    wellsLayout->addWidget(new MultiColorPicker(L("WIDGET_DIGICO_STRIP_BACKGROUND_COLOR_COMPACT_LABEL"),
                                                bindSetting(sources, &Settings::slotBackgroundColor), true));
    wellsLayout->addWidget(new MultiColorPicker(L("WIDGET_DIGICO_STRIP_BLANK_COLOR_COMPACT_LABEL"),
                                                bindSetting(sources, &Settings::blankSlotBackgroundColor), true));
    wellsLayout->addStretch();
    auto colorsLabel = [sources] {
        return labelMarkingMixed(
            L("WIDGET_DIGICO_STRIP_COLORS_LABEL"), sources,
            [](const std::shared_ptr<W>& w) { return w->settings().slotBackgroundColor; },
            [](const std::shared_ptr<W>& w) { return w->settings().blankSlotBackgroundColor; });
    };
    auto* colorsRow = new AdaptiveLabeledContent(colorsLabel(), wells);
    add(colors, "WIDGET_DIGICO_STRIP_COLORS_LABEL", colorsRow);
    for (const auto& w : sources)
        connect(w.get(), &W::settingsChanged, colorsRow, [colorsRow, colorsLabel] { colorsRow->setLabelText(colorsLabel()); });

    auto* channel = section(AppSymbol::widgetDiGiCoStripChannel, "WIDGET_DIGICO_STRIP_CHANNEL_SECTION_TITLE");
    toggle(channel, "WIDGET_DIGICO_STRIP_SHOW_CHANNEL_LABEL_LABEL", &Settings::showChannelLabel);
    add(channel, "channelLabelTextSize", new WidgetFontSizeEditor(bindSize(sources, &Settings::channelLabelTextSize)));
    color(channel, "channelLabelTextColor", &Settings::channelLabelTextColor);

    auto* fader = section(AppSymbol::widgetDiGiCoStripFader, "WIDGET_DIGICO_STRIP_FADER_SECTION_TITLE");
    toggle(fader, "WIDGET_DIGICO_STRIP_SHOW_FADER_VALUE_LABEL", &Settings::showFaderValue);
    color(fader, "slotTextColor", &Settings::slotTextColor);
    // The default toggle style, where the strip's other toggles are switches.
    toggle(fader, "WIDGET_DIGICO_DISPLAY_UNITS_LABEL", &Settings::displayUnits, FieldToggleStyle::checkBox);
    add(fader, "WIDGET_DIGICO_FADER_DIGITS_LABEL",
        new MultiStepperFieldRow(L("WIDGET_DIGICO_FADER_DIGITS_LABEL"),
                                 bindSetting(sources, &Settings::faderFractionDigits), 0, 4, 1,
                                 L("WIDGET_DIGICO_FADER_DIGITS_PLACEHOLDER")));

    auto* drawer = section(AppSymbol::widgetDiGiCoStripDrawer, "WIDGET_DIGICO_STRIP_DRAWER_SECTION_TITLE");
    toggle(drawer, "WIDGET_DIGICO_STRIP_SHOW_STATUS_DRAWER_LABEL", &Settings::showStatusDrawer);
    add(drawer, "statusDrawerTextSize", new WidgetFontSizeEditor(bindSize(sources, &Settings::statusDrawerTextSize)));
    color(drawer, "statusDrawerTextColor", &Settings::statusDrawerTextColor);

    if (sources.size() == 1) {
        auto* list = section(AppSymbol::widgetDiGiCoStripLayout, "WIDGET_DIGICO_STRIP_SLOTS_SECTION_TITLE");
        addButtons_ = new DiGiCoStripWidgetEditorAddButtons(sources.front());
        list->addHeaderWidget(addButtons_);
        slots_ = new DiGiCoStripWidgetEditorSlots(sources.front());
        list->addWidget(slots_);
    }
    layout->addStretch();
}

FormRow* DiGiCoStripWidgetEditor::row(const char* key) const { return form_.row(key); }

// ---- slot list ----

DiGiCoStripWidgetEditorSlotDivider::DiGiCoStripWidgetEditorSlotDivider(int index, DiGiCoStripWidgetEditorSlots& list,
                                                                       QWidget* parent)
    : QWidget(parent), index_(index), list_(list) {
    setObjectName(QStringLiteral("digicoStripSlotDivider"));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool DiGiCoStripWidgetEditorSlotDivider::isHighlighted() const {
    return list_.dragItem() && list_.dropIndex() && *list_.dropIndex() == index_;
}

void DiGiCoStripWidgetEditorSlotDivider::paintEvent(QPaintEvent*) {
    if (!isHighlighted()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(0, (height() - 4) / 2.0, width(), 4), 2, 2);
}

namespace {
// Only this program's own slot drags: another one can offer the same type.
bool carriesSlot(const QDropEvent& event) { return isOwnItemDrag(event.mimeData(), DiGiCoStripWidgetSlot::mimeType); }
} // namespace

DiGiCoStripWidgetEditorSlot::DiGiCoStripWidgetEditorSlot(std::shared_ptr<DiGiCoStripWidgetSlot> slot,
                                                         DiGiCoStripWidgetEditorSlots& list, QWidget* parent)
    : QWidget(parent), slot_(std::move(slot)), list_(list) {
    setObjectName(QStringLiteral("digicoStripSlotRow"));
    // One line: handle, bus, space, channel label, field, stepper, and the
    // remove button at the trailing end. The bus name gives way first.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(4, 4, 4, 4);
    line->setSpacing(4);
    auto* handle = new QLabel;
    handle->setObjectName(QStringLiteral("digicoStripSlotHandle"));
    handle->setPixmap(ConnectionStatusStyle::symbol(AppSymbol::commonReorderHandle,
                                                    palette().color(QPalette::WindowText), QSize(16, 16)));
    handle->setCursor(Qt::OpenHandCursor);
    line->addWidget(handle);
    const auto widget = slot_->widget();
    if (slot_->isBlank() || !widget) {
        line->addStretch(1);
    } else {
        // The bus name takes the flexible room, so it is the first to give way.
        auto* bus = new ElidingLabel(label(widget->settings().busType));
        bus->setObjectName(QStringLiteral("digicoStripSlotBus"));
        bus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(bus, 1);
        auto* caption = new ElidingLabel(L("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL"));
        caption->setObjectName(QStringLiteral("digicoStripChannelNumberLabel"));
        line->addWidget(caption);
        // Only an operator's edit writes; a number outside 1...1024 is refused
        // and the field shows the slot's again.
        auto* number = new MultiValueTextField(
            L("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL"),
            MultiBinding<std::int64_t>::over(
                std::vector<std::shared_ptr<DiGiCoStripWidgetSlot>>{slot_},
                [](DiGiCoStripWidgetSlot& s) { return s.channelNumber(); },
                [](DiGiCoStripWidgetSlot& s, const std::int64_t& value) { s.setChannelNumber(value); }),
            IntegerFormatter(1, DiGiCoStripWidgetSlot::maximumChannel), L("WIDGET_DIGICO_CHANNEL_NUMBER_LABEL"));
        number->lineEdit()->setObjectName(QStringLiteral("digicoStripChannelNumberField"));
        number->setFixedWidth(60);
        line->addWidget(number);
        auto* stepper = new Stepper;
        stepper->setObjectName(QStringLiteral("digicoStripChannelNumberStepper"));
        line->addWidget(stepper);
        std::weak_ptr<DiGiCoStripWidgetSlot> weak = slot_;
        const auto showNumber = [weak, number, stepper] {
            const auto s = weak.lock();
            if (!s) return;
            number->refresh();
            stepper->setCanIncrement(s->channelNumber() < DiGiCoStripWidgetSlot::maximumChannel);
            stepper->setCanDecrement(s->channelNumber() > 1);
        };
        showNumber();
        connect(slot_.get(), &DiGiCoStripWidgetSlot::channelNumberChanged, this, showNumber);
        const auto step = [weak](std::int64_t by) {
            if (const auto s = weak.lock())
                s->setChannelNumber(steppedValue(s->channelNumber(), by, 1, DiGiCoStripWidgetSlot::maximumChannel));
        };
        connect(stepper, &Stepper::incremented, this, [step] { step(1); });
        connect(stepper, &Stepper::decremented, this, [step] { step(-1); });
    }
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("digicoStripRemoveSlotButton"));
    remove->setIcon(QIcon(sectionSymbol(AppSymbol::commonDismiss, QSize(14, 14), *this)));
    remove->setProperty("kestrinSymbol", QString::fromLatin1(systemName(AppSymbol::commonDismiss)));
    remove->setFlat(true);
    remove->setAccessibleName(L("WIDGET_DIGICO_STRIP_REMOVE_SLOT_BUTTON_TITLE"));
    remove->setToolTip(L("WIDGET_DIGICO_STRIP_REMOVE_SLOT_BUTTON_TITLE"));
    // As wide as its symbol: the line has little room.
    remove->setFixedWidth(20);
    std::weak_ptr<DiGiCoStripWidgetSlot> weak = slot_;
    connect(remove, &QPushButton::clicked, this, [weak] {
        if (auto s = weak.lock())
            if (auto* owner = s->widget()) owner->removeSlot(*s);
    });
    line->addWidget(remove);
}

void DiGiCoStripWidgetEditorSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    HierarchicalFill::paintPlate(painter, QRectF(rect()), HierarchicalFill::Level::quaternary, palette());
}

void DiGiCoStripWidgetEditorSlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Taken, so that the moves that follow come here.
    pressedAt_ = event->position().toPoint();
    event->accept();
}

void DiGiCoStripWidgetEditorSlot::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    pressedAt_.reset();
    list_.startPlatformDrag(*this);
}

DiGiCoStripWidgetEditorAddButtons::DiGiCoStripWidgetEditorAddButtons(std::shared_ptr<DiGiCoStripWidget> widget,
                                                                     QWidget* parent)
    : HeaderButtons(parent), widget_(widget) {
    setObjectName(QStringLiteral("digicoStripAddButtons"));
    const auto button = [this](const char* title, AppSymbol symbol, void (W::*action)()) {
        auto* b = add(L(title), symbol);
        connect(b, &QToolButton::clicked, this, [this, action] {
            if (auto w = widget_.lock()) (w.get()->*action)();
        });
        return b;
    };
    addSlot_ = button("WIDGET_DIGICO_STRIP_ADD_SLOT_BUTTON_TITLE", AppSymbol::widgetDiGiCoStripSlot, &W::addChannelSlot);
    addBlank_ = button("WIDGET_DIGICO_STRIP_ADD_BLANK_BUTTON_TITLE", AppSymbol::widgetDiGiCoStripBlank, &W::addBlankSlot);
    connect(widget.get(), &W::slotsChanged, this, &DiGiCoStripWidgetEditorAddButtons::refresh);
    refresh();
}

void DiGiCoStripWidgetEditorAddButtons::refresh() {
    const auto w = widget_.lock();
    const bool full = !w || w->slots().size() >= W::maximumSlots;
    addSlot_->setEnabled(!full);
    addBlank_->setEnabled(!full);
}

DiGiCoStripWidgetEditorSlots::DiGiCoStripWidgetEditorSlots(std::shared_ptr<DiGiCoStripWidget> widget, QWidget* parent)
    : QWidget(parent), widget_(widget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QVBoxLayout;
    list_->setSpacing(0);
    setAcceptDrops(true);
    layout->addLayout(list_);
    connect(widget.get(), &W::slotsChanged, this, &DiGiCoStripWidgetEditorSlots::rebuild);
    connect(widget.get(), &W::settingsChanged, this, &DiGiCoStripWidgetEditorSlots::rebuild);
    rebuild();
}

void DiGiCoStripWidgetEditorSlots::beginDrag(std::shared_ptr<DiGiCoStripWidgetSlot> slot) {
    dragItem_ = std::move(slot);
    dragStateChanged();
}

void DiGiCoStripWidgetEditorSlots::startPlatformDrag(DiGiCoStripWidgetEditorSlot& row) {
    beginDrag(row.slot());
    auto* drag = new QDrag(this);
    drag->setMimeData(row.slot()->mimeData().release());
    drag->setPixmap(row.grab());
    QPointer<DiGiCoStripWidgetEditorSlots> self(this);
    dragging_ = true;
    drag->exec(Qt::MoveAction);
    if (!self) return;
    dragging_ = false;
    if (rebuildPending_) rebuild();
}

DiGiCoStripWidgetEditorSlotDivider* DiGiCoStripWidgetEditorSlots::dividerAt(QPoint position) const {
    for (auto* divider : dividers_)
        if (divider->geometry().contains(position)) return divider;
    return nullptr;
}

// The list takes the drag from the moment it starts over one of its rows;
// the divider under the pointer is the drop target.
void DiGiCoStripWidgetEditorSlots::dragEnterEvent(QDragEnterEvent* event) {
    if (!carriesSlot(*event) || !dropDelegate(-1).validateDrop()) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    hover(dividerAt(event->position().toPoint()));
}

void DiGiCoStripWidgetEditorSlots::dragMoveEvent(QDragMoveEvent* event) {
    if (!carriesSlot(*event)) return event->ignore();
    hover(dividerAt(event->position().toPoint()));
    if (dropDelegate(hovered_.value_or(-1)).dropUpdated()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DiGiCoStripWidgetEditorSlots::dragLeaveEvent(QDragLeaveEvent*) { hover(nullptr); }

void DiGiCoStripWidgetEditorSlots::dropEvent(QDropEvent* event) {
    auto* divider = dividerAt(event->position().toPoint());
    hover(nullptr);
    // Off the dividers (or another kind of data) nothing is dropped and the drag stays.
    if (!divider || !carriesSlot(*event)) return event->ignore();
    if (dropDelegate(divider->index()).performDrop()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    dragStateChanged();
}

void DiGiCoStripWidgetEditorSlots::hover(DiGiCoStripWidgetEditorSlotDivider* divider) {
    const std::optional<int> now = divider ? std::optional(divider->index()) : std::nullopt;
    if (now == hovered_) return;
    if (hovered_) dropDelegate(*hovered_).dropExited();
    hovered_ = now;
    if (hovered_) dropDelegate(*hovered_).dropEntered();
    dragStateChanged();
}

DiGiCoStripWidgetSlotDropDelegate DiGiCoStripWidgetEditorSlots::dropDelegate(int index) {
    return {index, &dropIndex_, &dragItem_};
}

void DiGiCoStripWidgetEditorSlots::dragStateChanged() {
    for (auto* divider : dividers_) divider->update();
}

void DiGiCoStripWidgetEditorSlots::rebuild() {
    if (dragging_) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    hovered_.reset();
    const auto widget = widget_.lock();
    // Out of the layout at once: the list has its new height before the old rows go.
    const auto discard = [this](QWidget* w) {
        w->hide();
        list_->removeWidget(w);
        w->deleteLater();
    };
    for (auto* row : rows_) discard(row);
    for (auto* divider : dividers_) discard(divider);
    rows_.clear();
    dividers_.clear();
    if (!widget) return;
    const auto addDivider = [this](int index) {
        auto* divider = new DiGiCoStripWidgetEditorSlotDivider(index, *this, this);
        list_->addWidget(divider);
        dividers_.push_back(divider);
    };
    addDivider(-1);
    int index = 0;
    for (const auto& slot : widget->slots()) {
        auto* row = new DiGiCoStripWidgetEditorSlot(slot, *this, this);
        list_->addWidget(row);
        rows_.push_back(row);
        addDivider(index++);
    }
}

namespace {
const WidgetEditors::EditorRegistration<DiGiCoStripWidgetEditor, DiGiCoStripWidget> stripEditor;
} // namespace

} // namespace kestrin
