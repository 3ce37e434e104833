#include "views/widgets/common/WidgetFontSizeEditor.h"

#include "views/forms/FormStyle.h"
#include "views/forms/MultiValueTextField.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace kestrin {
QString WidgetFontSizeFormatter::text(Value value) const { return WidgetFontSize::pointsText(value); }

std::optional<double> WidgetFontSizeFormatter::parse(const QString& text) const {
    // Any number, in the operator's decimal mark or a point: the owner
    // brings it into its range rather than refusing it.
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

WidgetFontSizeEditor::WidgetFontSizeEditor(MultiBinding<double> value, QWidget* parent)
    : FormRow(QString(), parent), value_(std::move(value)) {
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    field_ = new MultiValueTextField(localized("WIDGET_COMMON_FONT_SIZE_LABEL"), value_, WidgetFontSizeFormatter{},
                                     localized("WIDGET_COMMON_FONT_SIZE_PLACEHOLDER"), content);
    field_->setMaximumWidth(60);
    presets_ = new QToolButton(content);
    presets_->setObjectName(QStringLiteral("fontSizePresets"));
    presets_->setAccessibleName(localized("WIDGET_COMMON_FONT_SIZE_LABEL"));
    presets_->setIcon(sectionSymbol(AppSymbol::commonFontSize, QSize(16, 16), *this));
    presets_->setPopupMode(QToolButton::InstantPopup);
    presets_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    presets_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu_ = new QMenu(presets_);
    for (const auto preset : WidgetFontSize::allPresets()) {
        auto* action = menu_->addAction(FormStyle::buttonText(WidgetFontSize::title(preset)));
        action->setData(static_cast<int>(preset));
        // Set on every source, whether or not it already has it.
        connect(action, &QAction::triggered, this, [this, preset] {
            value_.setAll(WidgetFontSize::points(preset));
            refresh();
        });
    }
    connect(menu_, &QMenu::aboutToShow, this, &WidgetFontSizeEditor::markPresets);
    presets_->setMenu(menu_);
    row->addWidget(field_, 0, Qt::AlignVCenter);
    row->addWidget(presets_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setContent(content);
    refresh();
}

QAction* WidgetFontSizeEditor::presetAction(WidgetFontSize::Preset preset) const {
    for (auto* action : menu_->actions()) {
        if (action->data().toInt() == static_cast<int>(preset)) return action;
    }
    return nullptr;
}

bool WidgetFontSizeEditor::presetChecked(WidgetFontSize::Preset preset) const {
    const double points = WidgetFontSize::points(preset);
    for (const double size : value_.values()) {
        if (size == points) return true;
    }
    return false;
}

void WidgetFontSizeEditor::markPresets() {
    const QIcon check(sectionSymbol(AppSymbol::commonSelected, QSize(16, 16), *this));
    for (auto* action : menu_->actions()) {
        const bool checked = presetChecked(static_cast<WidgetFontSize::Preset>(action->data().toInt()));
        action->setIcon(checked ? check : QIcon());
        action->setProperty("checkMark", checked);
    }
}

void WidgetFontSizeEditor::refresh() {
    setLabelText(labelMarkingMixed(localized("WIDGET_COMMON_FONT_SIZE_LABEL"), value_));
    field_->refresh();
    markPresets();
}

} // namespace kestrin
