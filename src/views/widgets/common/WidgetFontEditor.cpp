#include "views/widgets/common/WidgetFontEditor.h"

#include "models/layout/composition/WidgetFont.h"
#include "views/forms/FlowLayout.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {
namespace {

using Sources = std::vector<std::shared_ptr<WidgetTextFormatSource>>;

// The value all sources share; none while they differ (or there are none).
template <class Projection>
auto shared(const Sources& sources, Projection projection) -> std::optional<decltype(projection(*sources[0]))> {
    if (sources.empty() || isMixed([&](const auto& s) { return projection(*s); }, sources)) return std::nullopt;
    return projection(*sources.front());
}

} // namespace

WidgetFontEditor::WidgetFontEditor(Sources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QStringList fonts;
    for (const auto font : sortedCases()) fonts << name(font);
    fontRow_ = new FormRow(QString(), this);
    fontPicker_ = new MixedPicker(fonts, localized("WIDGET_COMMON_FONT_LABEL"));
    fontRow_->setContent(fontPicker_);
    connect(fontPicker_, &MixedPicker::chosen, this, [this](int index) {
        if (index < 0 || index >= int(sortedCases().size())) return;
        const auto font = sortedCases()[std::size_t(index)];
        for (const auto& source : sources_) source->setFont(font);
        refresh();
    });

    sizeEditor_ = new WidgetFontSizeEditor(
        MultiBinding<double>::over(
            sources_, [](const WidgetTextFormatSource& s) { return s.textFormat().fontSize().rawValue; },
            [](WidgetTextFormatSource& s, double points) { s.setFontSize(WidgetFontSize{points}); }),
        this);

    decorationRow_ = new FormRow(QString(), this);
    auto* toggles = new QWidget(decorationRow_);
    // The toggles continue on a second line in a narrow inspector.
    auto* row = new FlowLayout(toggles, 10, 2);
    bold_ = new MixedCheckBox(localized("WIDGET_COMMON_DECORATION_BOLD_BUTTON_TITLE"), toggles);
    italic_ = new MixedCheckBox(localized("WIDGET_COMMON_DECORATION_ITALIC_BUTTON_TITLE"), toggles);
    underline_ = new MixedCheckBox(localized("WIDGET_COMMON_DECORATION_UNDERLINE_BUTTON_TITLE"), toggles);
    QFont font = bold_->font();
    font.setBold(true);
    bold_->setFont(font);
    font = italic_->font();
    font.setItalic(true);
    italic_->setFont(font);
    font = underline_->font();
    font.setUnderline(true);
    underline_->setFont(font);
    for (auto* toggle : {bold_, italic_, underline_}) row->addWidget(toggle);
    decorationRow_->setContent(toggles);
    connect(bold_, &MixedCheckBox::chosen, this, [this](bool on) {
        for (const auto& source : sources_) source->setBold(on);
        refresh();
    });
    connect(italic_, &MixedCheckBox::chosen, this, [this](bool on) {
        for (const auto& source : sources_) source->setItalic(on);
        refresh();
    });
    connect(underline_, &MixedCheckBox::chosen, this, [this](bool on) {
        for (const auto& source : sources_) source->setUnderline(on);
        refresh();
    });

    layout->addWidget(fontRow_);
    layout->addWidget(sizeEditor_);
    layout->addWidget(decorationRow_);

    // The sources announce this editor's writes; the parts announce every
    // real change, made here or elsewhere.
    for (const auto& source : sources_) {
        connect(source.get(), &WidgetTextFormatSource::textFormatChanged, this, &WidgetFontEditor::scheduleRefresh);
        connect(&source->textFormat(), &WidgetTextFormatCommon::textFormatChanged, this,
                &WidgetFontEditor::scheduleRefresh);
    }
    refresh();
}

void WidgetFontEditor::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetFontEditor::refresh() {
    const auto& s = sources_;
    auto font = [](const WidgetTextFormatSource& x) { return x.textFormat().font(); };
    fontRow_->setLabelText(labelMarkingMixed(localized("WIDGET_COMMON_FONT_LABEL"), s,
                                             [&](const auto& x) { return font(*x); }));
    std::optional<int> fontIndex;
    if (const auto common = shared(s, font)) {
        const auto& cases = sortedCases();
        fontIndex = int(std::find(cases.begin(), cases.end(), *common) - cases.begin());
    }
    fontPicker_->showChoice(fontIndex);

    sizeEditor_->refresh();

    auto bold = [](const WidgetTextFormatSource& x) { return x.textFormat().bold(); };
    auto italic = [](const WidgetTextFormatSource& x) { return x.textFormat().italic(); };
    auto underline = [](const WidgetTextFormatSource& x) { return x.textFormat().underline(); };
    decorationRow_->setLabelText(labelMarkingMixed(
        localized("WIDGET_COMMON_DECORATION_LABEL"), s, [&](const auto& x) { return bold(*x); },
        [&](const auto& x) { return italic(*x); }, [&](const auto& x) { return underline(*x); }));
    // With no source the toggles show off.
    bold_->showValue(s.empty() ? std::optional<bool>(false) : shared(s, bold));
    italic_->showValue(s.empty() ? std::optional<bool>(false) : shared(s, italic));
    underline_->showValue(s.empty() ? std::optional<bool>(false) : shared(s, underline));
}

} // namespace kestrin
