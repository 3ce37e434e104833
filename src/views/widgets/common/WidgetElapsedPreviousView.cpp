#include "views/widgets/common/WidgetElapsedPreviousView.h"

#include "views/widgets/common/WidgetSectionControls.h"

#include <QHBoxLayout>

namespace kestrin {

WidgetElapsedPreviousView::WidgetElapsedPreviousView(MultiBinding<bool> previous, QWidget* parent)
    : CaptionedRow(localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"), std::nullopt, true, nullptr, parent),
      previous_(std::move(previous)) {
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    switch_ = new MixedSwitch(localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"), content);
    row->addWidget(switch_);
    row->addStretch(1);
    setContent(content);
    connect(switch_, &MixedSwitch::chosen, this, [this](bool on) {
        previous_.setAll(on);
        refresh();
    });
    refresh();
}

void WidgetElapsedPreviousView::refresh() {
    const bool mixed = previous_.isMixed();
    setLabelText(markingMixed(localized("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"), mixed));
    const bool current = previous_.first().value_or(false);
    switch_->showValue(mixed ? std::nullopt : std::optional<bool>(current));
    if (mixed) {
        setCaption(std::nullopt);
    } else {
        setCaption(LocalizedStringResource::plain(current ? "WIDGET_COMMON_ELAPSED_PREVIOUS_ENABLED_INFO"
                                                          : "WIDGET_COMMON_ELAPSED_PREVIOUS_DISABLED_INFO"));
    }
}

} // namespace kestrin
