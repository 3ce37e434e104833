#include "views/widgets/common/WidgetPlacementEditor.h"

#include "foundation/LocalizedStrings.h"
#include "models/layout/widgets/Widget.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiValue.h"
#include "views/forms/Stepper.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

using Field = WidgetPlacementEditor::Field;

constexpr std::array<Field, 4> allFields{Field::x, Field::y, Field::width, Field::height};

double quantity(Widget& widget, Field field) {
    auto& placement = widget.placement();
    switch (field) {
    case Field::x: return placement.location().x();
    case Field::y: return placement.location().y();
    case Field::width: return placement.size().width();
    case Field::height: return placement.size().height();
    }
    return 0;
}

const char* labelKey(Field field) {
    switch (field) {
    case Field::x: return "WIDGET_COMMON_PLACEMENT_X_LABEL";
    case Field::y: return "WIDGET_COMMON_PLACEMENT_Y_LABEL";
    case Field::width: return "WIDGET_COMMON_PLACEMENT_WIDTH_LABEL_SHORT";
    case Field::height: return "WIDGET_COMMON_PLACEMENT_HEIGHT_LABEL_SHORT";
    }
    return "";
}

bool isPosition(Field field) { return field == Field::x || field == Field::y; }

// Replaces the widget's layout with a fresh one of the given direction.
QBoxLayout* freshLayout(QWidget* widget, QBoxLayout::Direction direction) {
    if (auto* old = widget->layout()) {
        while (auto* item = old->takeAt(0)) {
            if (auto* inner = item->layout()) {
                while (auto* innerItem = inner->takeAt(0)) delete innerItem;
            }
            delete item;
        }
        delete old;
    }
    auto* layout = new QBoxLayout(direction, widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

QString WidgetPlacementEditor::formatted(double value) {
    // Always a point: the parser reads nothing else.
    QString text = QLocale::c().toString(value, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

WidgetPlacementEditor::WidgetPlacementEditor(WidgetSelection widgets, QWidget* parent)
    : QWidget(parent), proxy_(std::move(widgets)), lock_(new QToolButton(this)), spacer_(new QWidget(this)),
      positionContent_(new QWidget), sizeContent_(new QWidget) {
    setObjectName(QStringLiteral("widgetPlacementEditor"));
    for (const Field field : allFields) {
        const auto i = std::size_t(field);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(QStringLiteral("placementField%1").arg(i));
        // The field's label is for accessibility alone; the row's is seen.
        edit->setAccessibleName(localized(labelKey(field)));
        edit->setMaximumWidth(textFieldWidth);
        auto* stepper = new Stepper(row);
        stepper->setAccessibleName(localized(labelKey(field)));
        line->addWidget(edit, 0, Qt::AlignVCenter);
        line->addWidget(stepper, 0, Qt::AlignVCenter);
        connect(edit, &QLineEdit::returnPressed, this, [this, field] { commit(field); });
        connect(stepper, &Stepper::incremented, this, [this, field] { step(field, 1); });
        connect(stepper, &Stepper::decremented, this, [this, field] { step(field, -1); });
        fields_[i] = edit;
        steppers_[i] = stepper;
        fieldRows_[i] = row;
    }
    // Leaving a field commits what was typed in it; gaining focus commits
    // nothing. Passing through writes nothing back: a stored 12.34567 shown as
    // 12.346 stays as it is.
    focusLink_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto left = fieldOf(old);
        if (!left || fieldOf(now) == left) return;
        commitIfChanged(*left);
    });

    lock_->setObjectName(QStringLiteral("aspectRatioLock"));
    lock_->setAutoRaise(true);
    lock_->setFixedWidth(lockButtonWidth);
    connect(lock_, &QToolButton::clicked, this, [this] {
        locked_ = !locked_;
        refreshLabelsAndSteppers();
    });
    spacer_->setFixedWidth(lockButtonWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    positionRow_ = new FormRow(localized("WIDGET_COMMON_POSITION_LABEL"));
    positionRow_->setContent(positionContent_);
    sizeRow_ = new FormRow(localized("WIDGET_COMMON_SIZE_LABEL"));
    sizeRow_->setContent(sizeContent_);
    column->addWidget(positionRow_);
    column->addWidget(sizeRow_);
    layOut();
    // x over width and y over height: the two labels take one width.
    const int labelWidth = std::max(positionRow_->naturalLabelWidth(), sizeRow_->naturalLabelWidth()) +
                           positionRow_->label()->fontMetrics().horizontalAdvance(mixedMark());
    positionRow_->setLabelColumnWidth(labelWidth);
    sizeRow_->setLabelColumnWidth(labelWidth);

    for (const auto& widget : proxy_.widgets()) {
        connect(&widget->placement(), &WidgetPlacement::locationChanged, this, &WidgetPlacementEditor::followWidgets);
        connect(&widget->placement(), &WidgetPlacement::sizeChanged, this, &WidgetPlacementEditor::followWidgets);
    }
    refreshPositionTexts();
    refreshSizeTexts();
}

WidgetPlacementEditor::~WidgetPlacementEditor() {
    // The base's teardown moves the focus away; this part is gone by then.
    disconnect(focusLink_);
    // An editor taken down while shown goes away too.
    commitChangedTexts();
}

std::optional<Field> WidgetPlacementEditor::fieldOf(QWidget* widget) const {
    for (const Field f : allFields) {
        if (widget && fields_[std::size_t(f)] == widget) return f;
    }
    return std::nullopt;
}

std::optional<double> WidgetPlacementEditor::commonValue(Field field) const {
    const auto& widgets = proxy_.widgets();
    if (widgets.empty()) return std::nullopt;
    const double first = quantity(*widgets.front(), field);
    for (const auto& widget : widgets) {
        if (quantity(*widget, field) != first) return std::nullopt;
    }
    return first;
}

QString WidgetPlacementEditor::fieldText(Field field) const {
    const auto value = commonValue(field);
    return value ? formatted(*value) : QString();
}

void WidgetPlacementEditor::refreshPositionTexts() {
    for (const Field f : {Field::x, Field::y}) {
        const QString text = fieldText(f);
        auto* edit = field(f);
        if (edit->text() != text) edit->setText(text);
        edit->setPlaceholderText(commonValue(f) ? QString() : mixedPlaceholder());
        seen_[std::size_t(f)] = commonValue(f);
    }
    refreshLabelsAndSteppers();
}

void WidgetPlacementEditor::refreshSizeTexts() {
    for (const Field f : {Field::width, Field::height}) {
        const QString text = fieldText(f);
        auto* edit = field(f);
        if (edit->text() != text) edit->setText(text);
        edit->setPlaceholderText(commonValue(f) ? QString() : mixedPlaceholder());
        seen_[std::size_t(f)] = commonValue(f);
    }
    refreshLabelsAndSteppers();
}

void WidgetPlacementEditor::refreshLabelsAndSteppers() {
    const auto& widgets = proxy_.widgets();
    auto of = [](Field f) { return [f](const std::shared_ptr<Widget>& w) { return quantity(*w, f); }; };
    positionRow_->setLabelText(
        labelMarkingMixed(localized("WIDGET_COMMON_POSITION_LABEL"), widgets, of(Field::x), of(Field::y)));
    sizeRow_->setLabelText(
        labelMarkingMixed(localized("WIDGET_COMMON_SIZE_LABEL"), widgets, of(Field::width), of(Field::height)));
    stepper(Field::x)->setCanIncrement(proxy_.canMoveX(1));
    stepper(Field::x)->setCanDecrement(proxy_.canMoveX(-1));
    stepper(Field::y)->setCanIncrement(proxy_.canMoveY(1));
    stepper(Field::y)->setCanDecrement(proxy_.canMoveY(-1));
    stepper(Field::width)->setCanIncrement(proxy_.canChangeWidth(1, locked_));
    stepper(Field::width)->setCanDecrement(proxy_.canChangeWidth(-1, locked_));
    stepper(Field::height)->setCanIncrement(proxy_.canChangeHeight(1, locked_));
    stepper(Field::height)->setCanDecrement(proxy_.canChangeHeight(-1, locked_));
    lock_->setIcon(QIcon(ConnectionStatusStyle::symbol(locked_ ? AppSymbol::commonLocked : AppSymbol::commonUnlocked,
                                                       palette().color(QPalette::ButtonText), QSize(14, 14))));
    lock_->setAccessibleName(localized("WIDGET_COMMON_PLACEMENT_LOCK_ASPECT_RATIO_HELP"));
    lock_->setProperty("locked", locked_);
}

void WidgetPlacementEditor::followWidgets() {
    if (followPending_) return;
    followPending_ = true;
    // Many widgets moved by one drag step redraw once.
    QTimer::singleShot(0, this, [this] {
        if (followPending_) follow();
    });
}

void WidgetPlacementEditor::follow() {
    followPending_ = false;
    if (commonValue(Field::x) != seen_[0] || commonValue(Field::y) != seen_[1]) refreshPositionTexts();
    if (commonValue(Field::width) != seen_[2] || commonValue(Field::height) != seen_[3]) refreshSizeTexts();
    refreshLabelsAndSteppers();
}

void WidgetPlacementEditor::commit(Field f) {
    const QString text = field(f)->text();
    // Committed: until the operator types again the field only shows the value.
    field(f)->setModified(false);
    // The empty text gives every widget its own value: nothing to write.
    if (!text.trimmed().isEmpty()) {
        switch (f) {
        case Field::x: proxy_.setX(text); break;
        case Field::y: proxy_.setY(text); break;
        case Field::width: proxy_.setWidth(text, locked_); break;
        case Field::height: proxy_.setHeight(text, locked_); break;
        }
    }
    if (isPosition(f)) {
        refreshPositionTexts();
    } else {
        refreshSizeTexts();
    }
}

void WidgetPlacementEditor::commitChangedTexts() {
    // In order: committing x rewrites y before y is compared, and width height.
    for (const Field f : allFields) commitIfChanged(f);
}

void WidgetPlacementEditor::commitIfChanged(Field f) {
    // A move made elsewhere whose refresh is still queued shows first, so
    // that a text lagging behind it does not undo it.
    if (followPending_) follow();
    if (field(f)->text() != fieldText(f)) commit(f);
}

void WidgetPlacementEditor::step(Field f, double by) {
    switch (f) {
    case Field::x: proxy_.moveX(by); break;
    case Field::y: proxy_.moveY(by); break;
    case Field::width: proxy_.changeWidth(by, locked_); break;
    case Field::height: proxy_.changeHeight(by, locked_); break;
    }
    if (isPosition(f)) {
        refreshPositionTexts();
    } else {
        refreshSizeTexts();
    }
}

void WidgetPlacementEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    commitChangedTexts();
}

void WidgetPlacementEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(event->size().width() < compactThreshold);
}

void WidgetPlacementEditor::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    layOut();
}

void WidgetPlacementEditor::layOut() {
    for (auto* edit : fields_) edit->setMaximumWidth(compact_ ? compactTextFieldWidth : textFieldWidth);
    auto* position = freshLayout(positionContent_, compact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    auto* size = freshLayout(sizeContent_, QBoxLayout::LeftToRight);
    if (compact_) {
        spacer_->hide();
        position->addWidget(fieldRows_[0], 0, Qt::AlignHCenter);
        position->addWidget(fieldRows_[1], 0, Qt::AlignHCenter);
        size->addWidget(lock_);
        auto* stack = new QVBoxLayout;
        stack->addWidget(fieldRows_[2], 0, Qt::AlignHCenter);
        stack->addWidget(fieldRows_[3], 0, Qt::AlignHCenter);
        size->addLayout(stack);
    } else {
        // Side by side at the style's spacing; the space as wide as the lock
        // keeps x over width and y over height.
        spacer_->setParent(positionContent_);
        spacer_->show();
        position->addWidget(fieldRows_[0]);
        position->addWidget(spacer_);
        position->addWidget(fieldRows_[1]);
        size->addWidget(fieldRows_[2]);
        size->addWidget(lock_);
        size->addWidget(fieldRows_[3]);
    }
    lock_->setParent(sizeContent_);
    lock_->show();
    for (std::size_t i = 0; i < 4; ++i) {
        fieldRows_[i]->setParent(i < 2 ? positionContent_ : sizeContent_);
        fieldRows_[i]->show();
    }
    position->addStretch(1);
    size->addStretch(1);
}

// ---- Sizing section ----

WidgetSizingSection::WidgetSizingSection(WidgetSelection widgets, QWidget* parent)
    : WidgetInspectorSection(AppSymbol::commonSizing, localized("WIDGET_COMMON_SIZING_SECTION_TITLE"), parent),
      widgets_(std::move(widgets)), editor_(new WidgetPlacementEditor(widgets_)) {
    setObjectName(QStringLiteral("widgetSizingSection"));
    form()->addWidget(editor_);
    const bool anyNaturalSize =
        std::any_of(widgets_.begin(), widgets_.end(), [](const auto& w) { return w->canResetSize().has_value(); });
    if (!anyNaturalSize) return;
    reset_ = new QPushButton(FormStyle::buttonText(localized("WIDGET_COMMON_RESET_SIZE_BUTTON_TITLE")));
    reset_->setObjectName(QStringLiteral("widgetResetSizeButton"));
    reset_->setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonReset, palette().color(QPalette::ButtonText),
                                                        QSize(14, 14))));
    connect(reset_, &QPushButton::clicked, this, [this] {
        for (const auto& widget : widgets_) widget->resetSize();
        refreshReset();
    });
    // The footer's button at its own size, at the leading edge.
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("widgetResetSizeRow"));
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(reset_);
    line->addStretch(1);
    form()->addWidget(footer);
    for (const auto& widget : widgets_) {
        connect(&widget->placement(), &WidgetPlacement::sizeChanged, this, &WidgetSizingSection::refreshReset);
    }
    refreshReset();
}

void WidgetSizingSection::refreshReset() {
    if (!reset_) return;
    reset_->setEnabled(std::any_of(widgets_.begin(), widgets_.end(),
                                   [](const auto& w) { return w->canResetSize().value_or(false); }));
}

} // namespace kestrin
