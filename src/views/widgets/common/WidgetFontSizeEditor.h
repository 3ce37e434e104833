#pragma once

#include "models/layout/widgets/WidgetTextFormat.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <QString>

class QAction;
class QMenu;
class QToolButton;

namespace kestrin {

class MultiValueTextField;

// How a text size is written and read back: written in the operator's
// locale with at most one fraction digit (27, 13.5, "13,5" in German); read
// as any finite number in the locale's decimal mark (or a point). It adds no bound of its own: a size property's
// owner brings the number into its range.
struct WidgetFontSizeFormatter {
    using Value = double;
    QString text(Value value) const;
    // None for a text that is no number: the stored size shows again.
    std::optional<Value> parse(const QString& text) const;
};

// The size row: a number field for the first source's size that commits a
// typed size to every source, and a menu of the preset sizes, checked where
// some source has exactly that size. Any list of sources and size property
// will do (the widgets' font size, a cue-light group's text size); the
// caller names the change signals the row follows with refreshOn. Main thread.
class WidgetFontSizeEditor : public FormRow {
    Q_OBJECT
public:
    explicit WidgetFontSizeEditor(MultiBinding<double> value, QWidget* parent = nullptr);

    void refresh() override;

    MultiValueTextField* field() const { return field_; }
    QToolButton* presetButton() const { return presets_; }
    QMenu* presetMenu() const { return menu_; }
    QAction* presetAction(WidgetFontSize::Preset preset) const;
    // Some source has exactly the preset's size.
    bool presetChecked(WidgetFontSize::Preset preset) const;

private:
    void markPresets();

    MultiBinding<double> value_;
    MultiValueTextField* field_;
    QToolButton* presets_;
    QMenu* menu_;
};

} // namespace kestrin
