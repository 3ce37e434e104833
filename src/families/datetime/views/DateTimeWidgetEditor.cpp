#include "families/datetime/views/DateTimeWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {

WidgetConfigurationSection::Pattern patternOf(const std::vector<std::shared_ptr<DateTimeWidget>>& widgets) {
    WidgetConfigurationSection::Pattern made;
    made.widgets.assign(widgets.begin(), widgets.end());
    made.style = MultiBinding<std::int64_t>::over(
        widgets, [](DateTimeWidget& w) { return static_cast<std::int64_t>(w.style()); },
        [](DateTimeWidget& w, std::int64_t raw) { w.setStyle(DateTimeWidget::styleFromStored(raw)); });
    made.styleRows = [] {
        std::vector<WidgetConfigurationSection::StyleRow> rows;
        for (auto style : DateTimeWidget::allStyles())
            rows.push_back({static_cast<std::int64_t>(style), DateTimeWidget::subtitle(style)});
        return rows;
    };
    made.customStyle = static_cast<std::int64_t>(DateTimeWidget::Style::custom);
    made.hasCustomLabel = false;
    return made;
}

const WidgetEditors::EditorRegistration<DateTimeWidgetEditor, DateTimeWidget> editor;

} // namespace

DateTimeWidgetEditor::DateTimeWidgetEditor(WidgetEditorProxy<DateTimeWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(patternOf(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("dateTimeWidgetEditor"));
    for (const auto& widget : proxy_.sources) refreshOn(widget.get(), &DateTimeWidget::styleChanged);
}

} // namespace kestrin
