#include "models/layout/widgets/WidgetFormField.h"

#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "models/layout/widgets/CueIOTextWidget.h"
#include "models/layout/widgets/CueListTextWidget.h"

namespace kestrin::widgetfields {

WidgetFormField elapsedPrevious() {
    auto form = fieldforms::toggle("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL");
    form.captionKey = [](const FieldValue& value) {
        const auto* on = std::get_if<bool>(&value);
        return on && *on ? "WIDGET_COMMON_ELAPSED_PREVIOUS_ENABLED_INFO" : "WIDGET_COMMON_ELAPSED_PREVIOUS_DISABLED_INFO";
    };
    return widgetFormField<CueElapsedTextWidget, bool>("previous", std::move(form), nullptr,
                                                       &CueElapsedTextWidget::previous,
                                                       &CueElapsedTextWidget::setPrevious,
                                                       &CueElapsedTextWidget::previousChanged);
}

std::vector<WidgetFormField> withPrevious(std::vector<WidgetFormField> fields) {
    fields.insert(fields.begin(), elapsedPrevious());
    return fields;
}

WidgetFormField cueList(const char* labelKey, const char* promptKey, const char* controlName) {
    return widgetFormField<CueListTextWidget, std::int64_t>(
        "cueList", fieldforms::number(labelKey, promptKey, 1, 999), controlName, &CueListTextWidget::cueList,
        &CueListTextWidget::setCueList, &CueListTextWidget::cueListChanged);
}

WidgetFormField ioVariableNames(const char* labelKey, const char* promptKey, const char* controlName) {
    return widgetFormField<CueIOTextWidget, QString>("ioVariableNames", fieldforms::text(labelKey, promptKey), controlName,
                                                     &CueIOTextWidget::ioVariableNamesString,
                                                     &CueIOTextWidget::setIOVariableNamesString,
                                                     &CueIOTextWidget::ioVariableNamesStringChanged);
}

} // namespace kestrin::widgetfields
