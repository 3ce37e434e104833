#include "views/widgets/common/WidgetFormatSection.h"

#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/widgets/common/WidgetAlignmentSelector.h"
#include "views/widgets/common/WidgetFontEditor.h"

#include <QTimer>

#include <algorithm>

namespace kestrin {
namespace {

const std::vector<WidgetWrapping>& wrappings() {
    static const std::vector<WidgetWrapping> all{WidgetWrapping::overflow, WidgetWrapping::truncate,
                                                 WidgetWrapping::wrap};
    return all;
}

} // namespace

WidgetFormatSection::WidgetFormatSection(std::shared_ptr<WidgetFormatProxy> proxy, QWidget* parent)
    : WidgetInspectorSection(AppSymbol::widgetFormat, localized("WIDGET_COMMON_FORMAT_SECTION_TITLE"), parent),
      proxy_(std::move(proxy)),
      present_(proxy_->decorationSources().has_value() || proxy_->alignableSources().has_value()) {
    setObjectName(QStringLiteral("widgetFormatSection"));
    if (!present_) {
        hide();
        return;
    }
    if (const auto& sources = proxy_->decorationSources()) {
        fontEditor_ = new WidgetFontEditor(*sources, this);
        addRow(fontEditor_);
    }
    if (const auto& alignables = proxy_->alignableSources()) {
        wrappingRow_ = new FormRow(QString(), this);
        QStringList titles;
        for (const auto wrapping : wrappings()) titles << title(wrapping).resolved();
        wrappingPicker_ = new MixedPicker(titles, localized("WIDGET_COMMON_WRAPPING_LABEL"));
        wrappingRow_->setContent(wrappingPicker_);
        connect(wrappingPicker_, &MixedPicker::chosen, this, [this](int index) {
            if (index < 0 || index >= int(wrappings().size())) return;
            for (auto* source : *proxy_->alignableSources()) source->setWrapping(wrappings()[std::size_t(index)]);
            refresh();
        });
        addRow(wrappingRow_);
        alignment_ = new WidgetAlignmentSelector(*alignables, this);
        addRow(alignment_);
        for (auto* source : *alignables) {
            connect(source, &WidgetAlignableCommon::wrappingChanged, this, &WidgetFormatSection::scheduleRefresh);
        }
    }
    refresh();
}

void WidgetFormatSection::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetFormatSection::refresh() {
    if (!wrappingRow_) return;
    const auto& sources = *proxy_->alignableSources();
    auto wrapping = [](const WidgetAlignableCommon* s) { return s->wrapping(); };
    wrappingRow_->setLabelText(labelMarkingMixed(localized("WIDGET_COMMON_WRAPPING_LABEL"), sources, wrapping));
    std::optional<int> index;
    if (!sources.empty() && !isMixed(wrapping, sources)) {
        const auto& all = wrappings();
        index = int(std::find(all.begin(), all.end(), sources.front()->wrapping()) - all.begin());
    }
    wrappingPicker_->showChoice(index);
}

} // namespace kestrin
