#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/VariablePatternTextWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected variable pattern widgets of class W (custom
// OSC, disguise): no style, custom style or custom label, only the pattern
// in the custom label's row, with the class's default pattern as its
// placeholder and the family's note under it. Main thread.
template <class W>
class VariablePatternWidgetEditor : public WidgetConfigurationSection {
public:
    VariablePatternWidgetEditor(WidgetEditorProxy<W> proxy, const QString& objectName, const char* footerKey,
                                QWidget* parent = nullptr)
        : WidgetConfigurationSection(patternOf(proxy.sources, footerKey), parent), proxy_(std::move(proxy)) {
        setObjectName(objectName);
        for (const auto& widget : proxy_.sources)
            refreshOn(widget.get(), &VariablePatternTextWidget::variablePatternChanged);
    }

    const WidgetEditorProxy<W>& proxy() const { return proxy_; }

private:
    static Pattern patternOf(const std::vector<std::shared_ptr<W>>& widgets, const char* footerKey) {
        Pattern made;
        made.widgets.assign(widgets.begin(), widgets.end());
        made.styleRows = [] { return std::vector<StyleRow>{}; };
        made.hasStyle = false;
        made.hasCustomStyle = false;
        made.customLabel = MultiBinding<QString>::over(
            widgets, [](W& w) { return w.variablePattern(); },
            [](W& w, const QString& pattern) { w.setVariablePattern(pattern); });
        made.customLabelPlaceholder = W::defaultPattern();
        made.customLabelFooter = localized(footerKey);
        return made;
    }

    WidgetEditorProxy<W> proxy_;
};

} // namespace kestrin
