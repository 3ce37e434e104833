#include "views/widgets/common/WidgetConfigurationSection.h"

#include "app/ui/MainInspectorPage.h"
#include "foundation/LocalizedStrings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/widgets/common/WidgetCustomStyleView.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

WidgetConfigurationSection::WidgetConfigurationSection(Pattern pattern, QWidget* parent)
    : WidgetInspectorSection(AppSymbol::widgetConfig, localized("WIDGET_COMMON_CONFIGURATION_SECTION_TITLE"), parent),
      pattern_(std::move(pattern)), fieldForm_(pattern_.widgets, pattern_.fields) {
    setObjectName(QStringLiteral("widgetConfigurationSection"));

    rows_ = pattern_.styleRows();
    QStringList titles;
    for (const auto& row : rows_) titles.push_back(row.title);
    stylePicker_ = new MixedPicker(titles, localized("WIDGET_COMMON_STYLE_LABEL"));
    stylePicker_->setObjectName(QStringLiteral("widgetStylePicker"));
    connect(stylePicker_, &MixedPicker::chosen, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= rows_.size()) return;
        pattern_.style.setAll(rows_[std::size_t(index)].style);
        didEdit();
    });
    styleRow_ = new AdaptiveLabeledContent(localized("WIDGET_COMMON_STYLE_LABEL"), stylePicker_);
    form()->addRow(styleRow_);
    styleRow_->setVisible(pattern_.hasStyle);

    customHolder_ = new QWidget;
    customHolder_->setObjectName(QStringLiteral("widgetCustomStyleHolder"));
    auto* holderLayout = new QVBoxLayout(customHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    form()->addWidget(customHolder_);
    placeCustomStyle(pattern_.hasCustomStyle && allCustom());

    const auto fieldRows = fieldForm_.draw(this, [this] { didEdit(); }, [this] { scheduleRefresh(); });
    auto next = fieldRows.begin();
    if (pattern_.hasCustomLabel) {
        // The rows up to the one the custom label follows stand before it.
        if (!pattern_.customLabelAfter.empty()) {
            if (FormRow* after = fieldForm_.row(pattern_.customLabelAfter)) {
                const auto found = std::find(fieldRows.begin(), fieldRows.end(), after);
                if (found != fieldRows.end()) {
                    for (; next != found + 1; ++next) addFamilyRow(*next);
                }
            }
        }
        customLabel_ = new FormLabeledMultiTextView(
            std::nullopt, localized("WIDGET_COMMON_CUSTOM_LABEL_LABEL"),
            pattern_.customLabelPlaceholder.value_or(localized("WIDGET_COMMON_CUSTOM_LABEL_PLACEHOLDER")), false,
            pattern_.customLabel);
        customLabel_->field()->setObjectName(QStringLiteral("widgetCustomLabelField"));
        connect(customLabel_->field(), &FormControl::wrote, this, &WidgetConfigurationSection::didEdit);
        form()->addRow(customLabel_);
        if (pattern_.customLabelFooter) {
            // In the caption font and the secondary colour, wrapping.
            customLabelFooter_ = FormStyle::captionLabel(nullptr);
            customLabelFooter_->setText(*pattern_.customLabelFooter);
            FormStyle::styleCaption(customLabelFooter_, true);
            customLabelFooter_->setObjectName(QStringLiteral("widgetCustomLabelFooter"));
            form()->addWidget(customLabelFooter_);
        }
    }
    for (; next != fieldRows.end(); ++next) addFamilyRow(*next);
    refresh();
}

void WidgetConfigurationSection::addFamilyRow(FormRow* row, FormRow* before) {
    const auto at = std::find(familyRows_.begin(), familyRows_.end(), before);
    // Asked before the insertion, which may move the rows and void at.
    const bool last = at == familyRows_.end();
    familyRows_.insert(at, row);
    form()->insertRow(row, last ? nullptr : before);
}

void WidgetConfigurationSection::didEdit() { scheduleRefresh(); }

void WidgetConfigurationSection::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

bool WidgetConfigurationSection::allCustom() const {
    if (!pattern_.hasCustomStyle) return false;
    // Also true for no widget; a widget that is gone is skipped.
    for (const auto& style : pattern_.style.values()) {
        if (style != pattern_.customStyle) return false;
    }
    return true;
}

void WidgetConfigurationSection::placeCustomStyle(bool visible) {
    if ((customStyle_ != nullptr) == visible) return;
    delete customStyle_;
    customStyle_ = nullptr;
    if (visible) {
        customStyle_ = new WidgetCustomStyleView(pattern_.widgets, true, customHolder_);
        customStyle_->setHorizontalSizeClass(sizeClass_);
        customHolder_->layout()->addWidget(customStyle_);
    }
    customHolder_->setVisible(visible);
}

void WidgetConfigurationSection::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    sizeClass_ = sizeClass;
    if (customStyle_) customStyle_->setHorizontalSizeClass(sizeClass);
}

void WidgetConfigurationSection::refresh() {
    rows_ = pattern_.styleRows();
    for (std::size_t i = 0; i < rows_.size() && int(i) < stylePicker_->count(); ++i) {
        if (stylePicker_->itemText(int(i)) != rows_[i].title) stylePicker_->setItemText(int(i), rows_[i].title);
    }
    const bool styleMixed = pattern_.style.isMixed();
    styleRow_->setLabelText(markingMixed(localized("WIDGET_COMMON_STYLE_LABEL"), styleMixed));
    std::optional<int> shown;
    if (!styleMixed) {
        if (const auto first = pattern_.style.first()) {
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                if (rows_[i].style == *first) shown = int(i);
            }
        }
    }
    stylePicker_->showChoice(shown);

    placeCustomStyle(allCustom());
    if (customLabel_) customLabel_->refresh();
    for (auto* row : familyRows_) row->refresh();
}

} // namespace kestrin
