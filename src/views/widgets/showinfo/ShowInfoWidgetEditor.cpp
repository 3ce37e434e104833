#include "views/widgets/showinfo/ShowInfoWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {

WidgetConfigurationSection::Pattern patternOf(const std::vector<std::shared_ptr<ShowInfoWidget>>& widgets) {
    using Style = ShowInfoWidget::Style;
    WidgetConfigurationSection::Pattern made;
    made.widgets.assign(widgets.begin(), widgets.end());
    made.style = MultiBinding<std::int64_t>::over(
        widgets, [](ShowInfoWidget& w) { return static_cast<std::int64_t>(w.style()); },
        [](ShowInfoWidget& w, std::int64_t raw) { w.setStyle(raw == 2 ? Style::nameNumber : Style::name); });
    made.styleRows = [] {
        std::vector<WidgetConfigurationSection::StyleRow> rows;
        for (auto style : ShowInfoWidget::allStyles())
            rows.push_back({static_cast<std::int64_t>(style), ShowInfoWidget::subtitle(style)});
        return rows;
    };
    // No custom style: no stored number reaches it.
    made.customStyle = -1;
    made.hasCustomStyle = false;
    made.hasCustomLabel = false;
    return made;
}

const WidgetEditors::EditorRegistration<ShowInfoWidgetEditor, ShowInfoWidget> editor;

} // namespace

ShowInfoWidgetEditor::ShowInfoWidgetEditor(WidgetEditorProxy<ShowInfoWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(patternOf(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("showInfoWidgetEditor"));
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &ShowInfoWidget::styleChanged);
}

} // namespace kestrin
