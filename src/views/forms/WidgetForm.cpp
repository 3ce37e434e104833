#include "views/forms/WidgetForm.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/FieldFormRows.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QHBoxLayout>

#include <algorithm>

namespace kestrin {

// ---- Rows ----

MultiToggleFieldRow::MultiToggleFieldRow(const QString& label, MultiBinding<bool> value, Caption caption,
                                         QWidget* parent)
    : MultiToggleFieldRow(label, std::move(value), std::move(caption), FieldToggleStyle::switchStyle, parent) {}

MultiToggleFieldRow::MultiToggleFieldRow(const QString& label, MultiBinding<bool> value, Caption caption,
                                         FieldToggleStyle style, QWidget* parent)
    : CaptionedRow(label, std::nullopt, true, nullptr, parent), label_(label), value_(std::move(value)),
      caption_(std::move(caption)) {
    auto* content = new QWidget(this);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    if (style == FieldToggleStyle::checkBox) {
        // The row's label stands for the box's own.
        checkBox_ = new MixedCheckBox(QString(), content, MixedCheckBox::Mark::accent);
        checkBox_->setAccessibleName(label);
        line->addWidget(checkBox_);
        connect(checkBox_, &MixedCheckBox::chosen, this, &MultiToggleFieldRow::write);
    } else {
        switch_ = new MixedSwitch(label, content);
        line->addWidget(switch_);
        connect(switch_, &MixedSwitch::chosen, this, &MultiToggleFieldRow::write);
    }
    line->addStretch(1);
    setContent(content);
    refresh();
}

QAbstractButton* MultiToggleFieldRow::control() const {
    if (checkBox_) return checkBox_;
    return switch_;
}

void MultiToggleFieldRow::write(bool on) {
    value_.setAll(on);
    refresh();
    Q_EMIT wrote();
}

void MultiToggleFieldRow::refresh() {
    showPresence(*this);
    const bool mixed = value_.isMixed();
    setLabelText(markingMixed(label_, mixed));
    const bool current = value_.first().value_or(false);
    const auto shown = mixed ? std::nullopt : std::optional<bool>(current);
    if (switch_) switch_->showValue(shown);
    if (checkBox_) checkBox_->showValue(shown);
    setCaption(mixed || !caption_ ? std::nullopt : caption_(current));
}

MultiNumberFieldRow::MultiNumberFieldRow(const QString& label, MultiBinding<std::int64_t> value, std::int64_t minimum,
                                         std::int64_t maximum, const QString& prompt, QWidget* parent)
    : FormRow(label, parent), label_(label), value_(std::move(value)) {
    field_ = new MultiValueTextField(label, value_, IntegerFormatter(minimum, maximum), prompt, this);
    field_->setTitleVisible(false);
    setContent(field_);
    connect(field_, &FormControl::wrote, this, &MultiNumberFieldRow::refresh);
    refresh();
}

void MultiNumberFieldRow::refresh() {
    showPresence(*this);
    setLabelText(labelMarkingMixed(label_, value_));
    field_->refresh();
}

MultiStepperFieldRow::MultiStepperFieldRow(const QString& label, MultiBinding<std::int64_t> value,
                                           std::int64_t minimum, std::int64_t maximum, std::int64_t step,
                                           const QString& prompt, QWidget* parent)
    : MultiStepperRow(label, prompt, KeyboardHint::numberPad, std::move(value), minimum, maximum,
                      IntegerFormatter(minimum, maximum), step, parent) {}

void MultiStepperFieldRow::refresh() {
    showPresence(*this);
    MultiStepperRow::refresh();
}

MultiColorFieldRow::MultiColorFieldRow(const QString& label, MultiBinding<StoredColor> value, QWidget* parent)
    : FormRow(label, parent), label_(label), value_(value) {
    picker_ = new MultiColorPicker(label, std::move(value), true, this);
    picker_->setTitleVisible(false);
    auto* content = new QWidget(this);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(picker_);
    line->addStretch(1);
    setContent(content);
    connect(picker_, &FormControl::wrote, this, [this] {
        refresh();
        Q_EMIT wrote();
    });
    refresh();
}

void MultiColorFieldRow::refresh() {
    showPresence(*this);
    setLabelText(labelMarkingMixed(label_, value_));
    picker_->refresh();
}

MultiChoiceFieldRow::MultiChoiceFieldRow(const QString& label, MultiBinding<std::int64_t> value,
                                         std::vector<FieldChoice> choices, QWidget* parent)
    : FormRow(label, parent), label_(label), value_(std::move(value)), choices_(std::move(choices)) {
    QStringList titles;
    for (const auto& choice : choices_) titles << choice.title;
    picker_ = new MixedPicker(titles, label, this);
    setContent(picker_);
    connect(picker_, &MixedPicker::chosen, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(choices_.size())) return;
        value_.setAll(choices_[static_cast<std::size_t>(index)].value);
        refresh();
        Q_EMIT wrote();
    });
    refresh();
}

void MultiChoiceFieldRow::refresh() {
    showPresence(*this);
    setLabelText(labelMarkingMixed(label_, value_));
    const auto first = value_.first();
    if (!first || value_.isMixed()) {
        picker_->showChoice(std::nullopt);
        return;
    }
    const auto found = std::find_if(choices_.begin(), choices_.end(),
                                    [&](const FieldChoice& choice) { return choice.value == *first; });
    picker_->showChoice(found == choices_.end() ? std::nullopt
                                                : std::optional<int>(static_cast<int>(found - choices_.begin())));
}

MultiTextFieldRow::MultiTextFieldRow(const QString& label, MultiBinding<QString> value, const QString& prompt,
                                     bool numeric, QWidget* parent)
    : FormLabeledMultiTextView(std::nullopt, label, prompt, false, std::move(value),
                               numeric ? KeyboardHint::numbersAndPunctuation : KeyboardHint::defaultHint, parent) {}

void MultiTextFieldRow::refresh() {
    showPresence(*this);
    FormLabeledMultiTextView::refresh();
}

// ---- The form ----

namespace {
// The rows of every selected widget, each drawn under the field's condition.
class SelectionRows : public FieldRowKit {
public:
    explicit SelectionRows(std::function<bool()> presence) : presence_(std::move(presence)) {}

    DrawnFieldRow toggle(const FieldRowParts& parts) const override {
        auto* row = new MultiToggleFieldRow(parts.label, typedBinding<bool>(parts.value), captionOf(parts.form),
                                            parts.form.toggleStyle);
        row->setPresence(presence_);
        return {row, row->control(), [row](QObject* context, const std::function<void()>& edited) {
                    QObject::connect(row, &MultiToggleFieldRow::wrote, context, edited);
                }};
    }
    DrawnFieldRow number(const FieldRowParts& parts) const override {
        auto* row = new MultiNumberFieldRow(parts.label, typedBinding<std::int64_t>(parts.value), parts.form.minimum,
                                            parts.form.maximum, parts.prompt);
        row->setPresence(presence_);
        return {row, row->field(), [row](QObject* context, const std::function<void()>& edited) {
                    QObject::connect(row->field(), &FormControl::wrote, context, edited);
                }};
    }
    DrawnFieldRow stepper(const FieldRowParts& parts) const override {
        auto* row = new MultiStepperFieldRow(parts.label, typedBinding<std::int64_t>(parts.value), parts.form.minimum,
                                             parts.form.maximum, parts.form.step, parts.prompt);
        row->setPresence(presence_);
        return {row, row->field(), [row](QObject* context, const std::function<void()>& edited) {
                    QObject::connect(row->field(), &FormControl::wrote, context, edited);
                    QObject::connect(row->stepper(), &FormControl::wrote, context, edited);
                }};
    }
    DrawnFieldRow choice(const FieldRowParts& parts, std::vector<FieldChoice> choices) const override {
        auto* row = new MultiChoiceFieldRow(parts.label, typedBinding<std::int64_t>(parts.value), std::move(choices));
        row->setPresence(presence_);
        return {row, row->picker(), [row](QObject* context, const std::function<void()>& edited) {
                    QObject::connect(row, &MultiChoiceFieldRow::wrote, context, edited);
                }};
    }
    DrawnFieldRow text(const FieldRowParts& parts) const override {
        auto* row = new MultiTextFieldRow(parts.label, typedBinding<QString>(parts.value), parts.prompt,
                                          parts.form.numeric);
        row->setPresence(presence_);
        return {row, row->field(), [row](QObject* context, const std::function<void()>& edited) {
                    QObject::connect(row->field(), &FormControl::wrote, context, edited);
                }};
    }

private:
    std::function<bool()> presence_;
};
} // namespace

WidgetForm::WidgetForm(WidgetSelection widgets, std::vector<WidgetFormField> fields)
    : widgets_(std::move(widgets)), fields_(std::move(fields)) {}

FieldBinding WidgetForm::bind(const WidgetFormField& field) const {
    FieldBinding sources;
    for (const auto& widget : widgets_) {
        std::weak_ptr<Widget> weak = widget;
        // A widget of another class shows the default.
        sources.push_back({[weak, value = field.value]() -> std::optional<FieldValue> {
                               const auto locked = weak.lock();
                               if (!locked) return std::nullopt;
                               return value(*locked).value_or(FieldValue{});
                           },
                           [weak, edit = field.edit](const FieldValue& value) {
                               if (const auto locked = weak.lock()) edit(*locked, value);
                           }});
    }
    return sources;
}

std::function<bool()> WidgetForm::presence(const WidgetFormField& field) const {
    if (!field.shownWhen) return {};
    const auto other = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const WidgetFormField& f) { return f.key == field.shownWhen->key; });
    if (other == fields_.end()) return {};
    std::vector<std::weak_ptr<Widget>> widgets(widgets_.begin(), widgets_.end());
    // Every widget still there holds the value, and there is one at least.
    return [widgets, value = other->value, wanted = field.shownWhen->value] {
        bool any = false;
        for (const auto& weak : widgets) {
            const auto widget = weak.lock();
            if (!widget) continue;
            const auto held = value(*widget);
            if (!held || *held != wanted) return false;
            any = true;
        }
        return any;
    };
}

DrawnFieldRow WidgetForm::drawOne(const WidgetFormField& field) {
    auto drawn = drawFieldRow(field.form, bind(field), SelectionRows(presence(field)),
                              field.controlName ? QString::fromLatin1(field.controlName) : QString());
    if (drawn.row) drawn.row->refresh();
    return drawn;
}

std::vector<FormRow*> WidgetForm::draw(QObject* context, std::function<void()> edited, std::function<void()> changed) {
    rows_.clear();
    std::vector<DrawnFieldRow> drawnRows;
    for (const auto& field : fields_) {
        drawnRows.push_back(drawOne(field));
        rows_.push_back(drawnRows.back().row);
    }
    // After an edit every row shows at once what it changed (a row that
    // appears with a choice), then the caller hears of it.
    const std::function<void()> afterEdit = [rows = rows_, edited] {
        for (auto* row : rows) {
            if (row) row->refresh();
        }
        if (edited) edited();
    };
    for (const auto& drawn : drawnRows) {
        if (drawn.row && drawn.onEdit) drawn.onEdit(context ? context : drawn.row, afterEdit);
    }
    for (const auto& widget : widgets_) {
        if (!widget) continue;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            auto* row = rows_[i];
            if (!fields_[i].follow || !row) continue;
            if (changed) {
                fields_[i].follow(*widget, context ? context : row, changed);
            } else {
                fields_[i].follow(*widget, row, [row] { row->scheduleRefresh(); });
            }
        }
    }
    std::vector<FormRow*> drawn;
    std::copy_if(rows_.begin(), rows_.end(), std::back_inserter(drawn), [](FormRow* row) { return row != nullptr; });
    return drawn;
}

FormRow* WidgetForm::row(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size() && i < rows_.size(); ++i) {
        if (fields_[i].key == key) return rows_[i];
    }
    return nullptr;
}

} // namespace kestrin
