#include "views/widgets/common/WidgetInspectorSections.h"

#include "views/widgets/common/WidgetGeneralSection.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

namespace kestrin {

const std::vector<WidgetInspectorSectionMaker>& widgetInspectorSections() {
    static const std::vector<WidgetInspectorSectionMaker> sections{
        {"general",
         [](WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
             return new WidgetGeneralSection(context, WidgetGeneralProxy(widgets), parent);
         }},
        {"sizing",
         [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
             return new WidgetSizingSection(widgets, parent);
         }},
    };
    return sections;
}

} // namespace kestrin
