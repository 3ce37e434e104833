#include "views/widgets/common/WidgetColorSection.h"

#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValue.h"
#include "views/forms/WidgetForm.h"

#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>

namespace kestrin {
namespace {

const std::vector<WidgetBackground>& backgrounds() {
    static const std::vector<WidgetBackground> all{WidgetBackground::none, WidgetBackground::glow,
                                                   WidgetBackground::fill};
    return all;
}

using Source = std::shared_ptr<WidgetTextColorSource>;

} // namespace

WidgetColorSection::WidgetColorSection(std::shared_ptr<WidgetColorProxy> proxy, QWidget* parent)
    : WidgetInspectorSection(AppSymbol::widgetColor, localized("WIDGET_COMMON_COLOR_SECTION_TITLE"), parent),
      proxy_(std::move(proxy)), present_(proxy_->colorSources().has_value()) {
    setObjectName(QStringLiteral("widgetColorSection"));
    if (!present_) {
        hide();
        return;
    }
    const auto& sources = *proxy_->colorSources();

    textRow_ = new MultiColorFieldRow(localized("WIDGET_TEXT_COLOR_LABEL"),
                                      MultiBinding<StoredColor>::over(
                                          sources, [](const WidgetTextColorSource& s) { return s.textColor().textColor(); },
                                          [](WidgetTextColorSource& s, const StoredColor& c) { s.setTextColor(c); }),
                                      this);
    textPicker_ = textRow_->picker();
    addRow(textRow_);

    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    QStringList titles;
    for (const auto background : backgrounds()) titles << title(background).resolved();
    stylePicker_ = new MixedPicker(titles, localized("WIDGET_COMMON_BACKGROUND_LABEL"), content);
    backgroundPicker_ = new MultiColorPicker(
        localized("WIDGET_COMMON_BACKGROUND_LABEL"),
        MultiBinding<StoredColor>::over(
            sources, [](const WidgetTextColorSource& s) { return s.textColor().textBackgroundColor(); },
            [](WidgetTextColorSource& s, const StoredColor& c) { s.setTextBackgroundColor(c); }),
        true, content);
    // The row's label names both controls.
    backgroundPicker_->setTitleVisible(false);
    row->addWidget(stylePicker_);
    row->addWidget(backgroundPicker_);
    row->addStretch(1);
    backgroundRow_ = new AdaptiveLabeledContent(QString(), content, this);
    addRow(backgroundRow_);

    connect(stylePicker_, &MixedPicker::chosen, this, [this](int index) {
        if (index < 0 || index >= int(backgrounds().size())) return;
        for (const auto& source : *proxy_->colorSources()) {
            source->setTextBackgroundStyle(backgrounds()[std::size_t(index)]);
        }
        refresh();
    });
    for (const auto& source : sources) {
        connect(source.get(), &WidgetTextColorSource::textColorChanged, this, &WidgetColorSection::scheduleRefresh);
        connect(&source->textColor(), &WidgetTextColorCommon::textColorChanged, this,
                &WidgetColorSection::scheduleRefresh);
    }
    refresh();
}

void WidgetColorSection::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetColorSection::refresh() {
    if (!present_) return;
    const auto& sources = *proxy_->colorSources();
    auto style = [](const Source& s) { return s->textColor().textBackgroundStyle(); };
    auto background = [](const Source& s) { return s->textColor().textBackgroundColor(); };
    backgroundRow_->setLabelText(
        labelMarkingMixed(localized("WIDGET_COMMON_BACKGROUND_LABEL"), sources, style, background));
    std::optional<int> index;
    if (!sources.empty() && !isMixed(style, sources)) {
        const auto& all = backgrounds();
        index = int(std::find(all.begin(), all.end(), style(sources.front())) - all.begin());
    }
    stylePicker_->showChoice(index);
    // Enabled from the first widget that draws a background on.
    const bool drawn = std::any_of(sources.begin(), sources.end(),
                                   [&](const Source& s) { return style(s) != WidgetBackground::none; });
    backgroundPicker_->setEnabled(drawn);
    textRow_->refresh();
    backgroundPicker_->refresh();
}

} // namespace kestrin
