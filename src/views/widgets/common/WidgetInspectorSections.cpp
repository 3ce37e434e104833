#include "views/widgets/common/WidgetInspectorSections.h"

#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetGeneralSection.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

namespace kestrin {

namespace {
// A section with nothing to edit for these widgets takes no place.
template <class Section>
QWidget* presentOnly(Section* section) {
    if (section->isPresent()) return section;
    delete section;
    return nullptr;
}
} // namespace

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
        {"format",
         [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
             return presentOnly(new WidgetFormatSection(std::make_shared<WidgetFormatProxy>(widgets), parent));
         }},
        {"colour",
         [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
             return presentOnly(new WidgetColorSection(std::make_shared<WidgetColorProxy>(widgets), parent));
         }},
    };
    return sections;
}

} // namespace kestrin
