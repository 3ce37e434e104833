/*
 * Edits a composition's preset, size and scaling through a draft that stays in the widget until it
 * is applied. Input handlers change the draft through the setters, the setters recompute validity
 * when a side changes, and showState then brings the controls in line. Applying passes the draft
 * to the composition, while cancelling reloads it from there. A setter alone does not refresh
 * enabled states or colours, so callers finish with showState.
 */
#include "views/composition/CompositionResolutionView.h"

#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionScaleDirection.h"
#include "models/settings/PortableSettings.h"
#include "views/common/AccentCheckBox.h"
#include "views/composition/CompositionSectionHeader.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/main/ResolutionContainer.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// Stands for text that cannot be read as a number. Comparisons with it are false, so it fails the
// range test in sizeChanged without a check of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Anchors by keypad number, 1 to 9.
constexpr std::array<CompositionScaleDirection, 9> keypad{
    CompositionScaleDirection::topLeft,    CompositionScaleDirection::top,    CompositionScaleDirection::topRight,
    CompositionScaleDirection::left,       CompositionScaleDirection::center, CompositionScaleDirection::right,
    CompositionScaleDirection::bottomLeft, CompositionScaleDirection::bottom, CompositionScaleDirection::bottomRight,
};

// One dot of the chooser: a filled circle that takes clicks inside itself.
class AnchorDot : public QAbstractButton {
public:
    explicit AnchorDot(QWidget* parent) : QAbstractButton(parent) {
        // Clicking a dot leaves the keyboard focus where it was, for example in a number field.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setCurrent(bool current) {
        if (current_ == current) return;
        current_ = current;
        update();
    }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return {10, 10}; }
    QSize minimumSizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = current_ ? ResolutionContainer::accentColor() : palette().color(QPalette::PlaceholderText);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? fill : fill.lighter(130));
        painter.drawEllipse(circle());
    }
    // Compares squared distances from the centre. In a 12 by 10 widget the circle has radius 5
    // around (6, 5); the corner (0, 0) gives 36 + 25 = 61, more than 25, so the click is not
    // taken.
    bool hitButton(const QPoint& pos) const override {
        const QRectF c = circle();
        const QPointF d = QPointF(pos) - c.center();
        const double r = c.width() / 2;
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }

private:
    // The largest circle that fits, centred; painting and hit testing share it so that the
    // clickable area matches what is seen.
    QRectF circle() const {
        const double side = std::min(width(), height());
        return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    }
    bool current_ = false;
};

// The field's text in red, dimmed, or in the primary colour.
void colourText(QLineEdit* field, std::optional<QColor> colour) {
    // Starts from the parent's palette, not the field's own, so that calling without a colour
    // removes one set earlier.
    QPalette palette = field->parentWidget() ? field->parentWidget()->palette() : QPalette();
    if (colour) {
        // The disabled group is included because these fields are often disabled, and the colour
        // must show then too.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, *colour);
    }
    field->setPalette(palette);
}

QColor red() { return QColor(220, 38, 38); }

} // namespace

// ---- Anchor chooser ----

CompositionScaleView::CompositionScaleView(CompositionScaleDirection direction, QWidget* parent)
    : QWidget(parent), direction_(direction) {
    setObjectName("compositionScaleView");
    setFixedSize(40, 40);
    // The dots fill the square, the style's own spacing between them.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < keypad.size(); ++i) {
        auto* dot = new AnchorDot(this);
        const CompositionScaleDirection anchor = keypad[i];
        dot->setObjectName(QStringLiteral("anchor%1").arg(rawValue(anchor)));
        dot->setToolTip(title(anchor).resolved());
        dot->setAccessibleName(title(anchor).resolved());
        connect(dot, &QAbstractButton::clicked, this, [this, anchor] {
            // The new dot is marked before the signal goes out, so a listener already sees the new
            // state.
            setDirection(anchor);
            Q_EMIT directionChosen(anchor);
        });
        // Index to cell, three per row: i = 5 is row 1, column 2, the right anchor.
        grid->addWidget(dot, int(i / 3), int(i % 3));
        buttons_[i] = dot;
    }
    setDirection(direction);
}

// Emits nothing, so showState can call it freely without setting off directionChosen. One dot at
// most is current, since the anchors in the table differ.
void CompositionScaleView::setDirection(CompositionScaleDirection direction) {
    direction_ = direction;
    for (std::size_t i = 0; i < keypad.size(); ++i) static_cast<AnchorDot*>(buttons_[i])->setCurrent(keypad[i] == direction);
}

QAbstractButton* CompositionScaleView::button(CompositionScaleDirection direction) const {
    // Needs the raw values to run from 1 to 9 in the order of the keypad table; a value outside
    // that range makes at() throw.
    return buttons_.at(std::size_t(rawValue(direction) - 1));
}

// ---- Sizing section ----

QString CompositionResolutionView::numberText(double value) {
    if (!std::isfinite(value)) return {};
    return QLocale().toString(static_cast<qlonglong>(std::llround(value)));
}

// Reads by the current locale, so in US English "1,920" is 1920 and "12.6" becomes 13. Empty or
// unreadable text gives NaN, not 0.
double CompositionResolutionView::parseNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return notANumber;
    // No fraction digits: what is typed is read as the whole number shown.
    return std::round(value);
}

QString CompositionResolutionView::percentText(double scale) { return Percent::text(scale, 2); }

double CompositionResolutionView::parsePercent(const QString& text) {
    return Percent::parse(text).value_or(notANumber);
}

CompositionResolutionView::CompositionResolutionView(Composition& composition, const PortableSettings* document,
                                                     QWidget* parent)
    : QWidget(parent), composition_(&composition), document_(document) {
    setObjectName("compositionResolutionView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new FormSection(QString(), this);
    layout->addWidget(form);
    form->addWidget(compositionSectionHeader(AppSymbol::commonSizing, text("COMPOSITION_SIZING_SECTION_TITLE"), form));

    presetPicker_ = new QComboBox(this);
    presetPicker_->setObjectName("compositionPresetPicker");
    // Rows follow the order of allResolutionPresets, because the handler below uses the row as an
    // index into that list. The preset stored as data serves findData.
    for (const ResolutionPreset preset : allResolutionPresets())
        presetPicker_->addItem(title(preset).resolved(), static_cast<int>(preset));
    connect(presetPicker_, &QComboBox::activated, this, [this](int index) {
        setPreset(allResolutionPresets().at(std::size_t(index)));
        showState();
    });
    form->addRow(new AdaptiveLabeledContent(text("COMPOSITION_RESOLUTION_LABEL"), presetPicker_));

    const auto sizeField = [this](const char* name, const char* prompt) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setPlaceholderText(text(prompt));
        field->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        field->setMaximumWidth(120);
        return field;
    };
    widthField_ = sizeField("compositionWidthField", "COMPOSITION_WIDTH_LABEL");
    heightField_ = sizeField("compositionHeightField", "COMPOSITION_HEIGHT_LABEL");
    // Only the operator's typing reaches the edited values; a text set here does not.
    connect(widthField_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        setWidth(parseNumber(typed), false);
        showState();
    });
    connect(heightField_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        setHeight(parseNumber(typed), false);
        showState();
    });
    form->addRow(new AdaptiveLabeledContent(text("COMPOSITION_WIDTH_LABEL"), widthField_));
    form->addRow(new AdaptiveLabeledContent(text("COMPOSITION_HEIGHT_LABEL"), heightField_));

    scaleField_ = sizeField("compositionScaleField", "COMPOSITION_SIZING_SCALE_PLACEHOLDER");
    connect(scaleField_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const double scale = parsePercent(typed);
        // Unreadable text, such as a field emptied before retyping, leaves the last scale and size
        // alone.
        if (std::isfinite(scale)) setScale(scale, false);
        showState();
    });
    scaleRow_ = new AdaptiveLabeledContent(text("COMPOSITION_SIZING_SCALE_LABEL"), scaleField_);
    form->addRow(scaleRow_);
    // A check box with its label, its mark in the accent colour.
    scaleWidgetsToggle_ = new AccentCheckBox(text("COMPOSITION_SIZING_SCALE_WIDGETS_LABEL"), this);
    scaleWidgetsToggle_->setObjectName("compositionScaleWidgetsToggle");
    // Listens to clicked rather than toggled: setChecked in showState does not emit clicked, so a
    // refresh cannot come back in here.
    connect(scaleWidgetsToggle_, &QAbstractButton::clicked, this, [this](bool on) {
        scaleWidgets_ = on;
        showState();
    });
    form->addWidget(scaleWidgetsToggle_);
    chooser_ = new CompositionScaleView(scaleDirection_, this);
    connect(chooser_, &CompositionScaleView::directionChosen, this, [this](CompositionScaleDirection direction) {
        scaleDirection_ = direction;
        showState();
    });
    auto* chooserBox = new QWidget(this);
    auto* chooserLayout = new QHBoxLayout(chooserBox);
    chooserLayout->setContentsMargins(0, 0, 0, 0);
    chooserLayout->addWidget(chooser_);
    chooserLayout->addStretch(1);
    // The row starts without a label; showState fills in the name of the chosen anchor.
    directionRow_ = new AdaptiveLabeledContent(QString(), chooserBox);
    form->addRow(directionRow_);

    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 6, 0, 0);
    footerLayout->addStretch(1);
    cancel_ = new QPushButton(FormStyle::buttonText(text("COMMON_CANCEL_BUTTON_TITLE")), footer);
    cancel_->setObjectName("compositionSizingCancelButton");
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &CompositionResolutionView::cancel);
    main_ = new QPushButton(footer);
    main_->setObjectName("compositionSizingMainButton");
    main_->setAutoDefault(false);
    connect(main_, &QPushButton::clicked, this, &CompositionResolutionView::pressMain);
    footerLayout->addWidget(cancel_);
    footerLayout->addWidget(main_);
    form->addWidget(footer);

    // Return applies and Escape cancels, only while editing, wherever the
    // keyboard is in the window: the default and cancel actions.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this, this, &CompositionResolutionView::pressMain,
                                       Qt::WindowShortcut);
        editingShortcuts_.push_back(shortcut);
    }
    editingShortcuts_.push_back(new QShortcut(QKeySequence(Qt::Key_Escape), this, this,
                                              &CompositionResolutionView::cancel, Qt::WindowShortcut));

    // The state starts from the composition, with no reaction run.
    preset_ = composition.resolutionPreset();
    width_ = composition.width();
    height_ = composition.height();
    widthField_->setText(numberText(width_));
    heightField_->setText(numberText(height_));
    scaleField_->setText(percentText(scale_));
    presetPicker_->setCurrentIndex(presetPicker_->findData(static_cast<int>(preset_)));
    showState();
}

// The same composition, judged by its running id, is left alone so that an edit in progress
// survives a repeated call. A different one replaces the draft and ends editing.
void CompositionResolutionView::setComposition(Composition& composition) {
    if (composition_ && composition_->runningId() == composition.runningId()) return;
    composition_ = &composition;
    reset();
}

void CompositionResolutionView::reset() {
    if (!composition_) return;
    // The preset must come first: setPreset may write the preset's own width and height, and the
    // composition's actual size then has the last word. Scale, anchor and the widgets option are
    // not reloaded and keep their values.
    setPreset(composition_->resolutionPreset());
    setWidth(composition_->width());
    setHeight(composition_->height());
    setEditing(false);
    showState();
}

// Choosing the current preset again does nothing, so it does not bring back the preset's size.
// Changing to custom keeps the present numbers as a starting point, while another preset replaces
// both sides.
void CompositionResolutionView::setPreset(ResolutionPreset preset) {
    if (preset == preset_) return;
    preset_ = preset;
    // Setting the index from code does not emit activated, so the picker's handler is not run
    // again.
    presetPicker_->setCurrentIndex(presetPicker_->findData(static_cast<int>(preset_)));
    if (preset == ResolutionPreset::custom) return;
    const QSizeF size = presetSize(preset);
    setWidth(size.width());
    setHeight(size.height());
}

// With showInField false just the stored value changes, for input that came from the field itself.
void CompositionResolutionView::setWidth(double width, bool showInField) {
    // A value that is not a number always counts as a change.
    const bool changed = !(width == width_);
    width_ = width;
    if (showInField) widthField_->setText(numberText(width));
    // When both sides change in turn, this first run still sees the old height; setHeight runs the
    // check again, so the final result rests on both new values.
    if (changed) sizeChanged();
}

void CompositionResolutionView::setHeight(double height, bool showInField) {
    const bool changed = !(height == height_);
    height_ = height;
    if (showInField) heightField_->setText(numberText(height));
    if (changed) sizeChanged();
}

// Derives both sides from the composition, not from the draft. With 1920 x 1080 applied, 0.5 gives
// 960 x 540, and 0.25 typed next gives 480 x 270 rather than a quarter of 960 x 540. An unchanged
// scale leaves the sides as they are.
void CompositionResolutionView::setScale(double scale, bool showInField) {
    const bool changed = !(scale == scale_);
    scale_ = scale;
    if (showInField) scaleField_->setText(percentText(scale));
    if (!changed || !composition_) return;
    // The scale always refers to the applied size.
    setWidth(std::round(composition_->width() * scale));
    setHeight(std::round(composition_->height() * scale));
}

// Both limits are inclusive, and a NaN side is invalid. The scale counts as valid while both sides
// stand in the same ratio to the applied size: for 1920 x 1080, 960 x 540 gives 0.5 twice, but 960
// x 600 gives 0.5 and about 0.56.
void CompositionResolutionView::sizeChanged() {
    const auto within = [](double side) { return side >= minimumSide && side <= maximumSide; };
    isValidSize_ = within(width_) && within(height_);
    isValidScale_ = composition_ && width_ / composition_->width() == height_ / composition_->height();
}

void CompositionResolutionView::setEditing(bool editing) {
    // Stores the flag and no more; the controls change at the showState that callers run next.
    isEditing_ = editing;
}

// One button with two roles: outside editing it opens the draft for changes, and during editing it
// applies the draft and closes it.
void CompositionResolutionView::pressMain() {
    if (!isEditing_) {
        setEditing(true);
        showState();
        return;
    }
    // An invalid size is dropped: nothing reaches the composition, and the
    // fields keep showing it until the next reset.
    if (isValidSize_ && composition_) {
        // Takes the document's compositions without filtering and stays empty when the view has no
        // document. The pointers are borrowed for the call.
        std::vector<const Composition*> others;
        if (document_)
            for (const auto& other : document_->compositions()) others.push_back(other.get());
        composition_->setResolution(QSizeF(width_, height_), preset_, scaleDirection_, scaleWidgets_, others);
    }
    setEditing(false);
    showState();
}

void CompositionResolutionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The numbers follow the operator's locale when it changes.
    if (event->type() != QEvent::LocaleChange) return;
    // Written from the stored numbers, not by reading the old text again, which the new locale
    // could understand differently. A NaN side leaves its field empty.
    widthField_->setText(numberText(width_));
    heightField_->setText(numberText(height_));
    scaleField_->setText(percentText(scale_));
}

void CompositionResolutionView::cancel() {
    // Outside editing there is no draft to drop, so nothing happens; reset itself ends the editing
    // state.
    if (isEditing_) reset();
}

// Derives the look of the controls from the draft and the flags and changes neither, so it can be
// called at any time after construction and as often as needed.
void CompositionResolutionView::showState() {
    const bool custom = preset_ == ResolutionPreset::custom;
    presetPicker_->setEnabled(isEditing_);
    // Width and height can be typed only under the custom preset; with another one the preset
    // decides them.
    widthField_->setEnabled(isEditing_ && custom);
    heightField_->setEnabled(isEditing_ && custom);
    const std::optional<QColor> sizeColour = isValidSize_ ? std::nullopt : std::optional(red());
    colourText(widthField_, sizeColour);
    colourText(heightField_, sizeColour);
    scaleRow_->setVisible(isEditing_);
    scaleWidgetsToggle_->setVisible(isEditing_);
    directionRow_->setVisible(isEditing_);
    // Needs no editing test, since the row that holds the field is hidden outside editing.
    scaleField_->setEnabled(custom);
    colourText(scaleField_, isValidScale_ ? std::nullopt : std::optional(palette().color(QPalette::PlaceholderText)));
    scaleWidgetsToggle_->setChecked(scaleWidgets_);
    chooser_->setDirection(scaleDirection_);
    // The anchor can be chosen only while the widgets option is off.
    chooser_->setEnabled(!scaleWidgets_);
    directionRow_->setLabelText(Texts::compositionSizingScaleDirectionLabel(title(scaleDirection_).resolved()).resolved());
    cancel_->setVisible(isEditing_);
    main_->setText(FormStyle::buttonText(
        text(isEditing_ ? "COMPOSITION_SIZING_APPLY_BUTTON_TITLE" : "COMPOSITION_SIZING_EDIT_BUTTON_TITLE")));
    // pressMain also starts an edit, so if these stayed enabled, Return anywhere in the window
    // would open one. Disabled, they leave the keys to the window's other controls.
    for (auto* shortcut : editingShortcuts_) shortcut->setEnabled(isEditing_);
}

} // namespace kestrin
