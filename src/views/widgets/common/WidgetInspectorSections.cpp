#include "views/widgets/common/WidgetInspectorSections.h"

#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetGeneralSection.h"
#include "views/widgets/common/WidgetInspector.h"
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
             auto proxy = std::make_shared<WidgetFormatProxy>(widgets);
             auto* section = new WidgetFormatSection(proxy, parent);
             for (const auto& source : proxy->decorationSources().value_or(
                      std::vector<std::shared_ptr<WidgetTextFormatSource>>{}))
                 QObject::connect(source.get(), &WidgetTextFormatSource::textFormatChanged, section,
                                  [widgets] { reportWidgetEdits(widgets); });
             // Alignment and wrapping reach the picture as soon as the font does.
             if (proxy->alignableSources()) {
                 for (const auto& widget : widgets) {
                     auto* alignable = widget->alignable();
                     const std::weak_ptr<Widget> weak = widget;
                     const auto report = [weak] {
                         if (auto edited = weak.lock()) reportWidgetEdits({edited});
                     };
                     QObject::connect(alignable, &WidgetAlignableCommon::alignmentChanged, section, report);
                     QObject::connect(alignable, &WidgetAlignableCommon::wrappingChanged, section, report);
                 }
             }
             return presentOnly(section);
         }},
        {"colour",
         [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
             auto proxy = std::make_shared<WidgetColorProxy>(widgets);
             auto* section = new WidgetColorSection(proxy, parent);
             for (const auto& source : proxy->colorSources().value_or(
                      std::vector<std::shared_ptr<WidgetTextColorSource>>{}))
                 QObject::connect(source.get(), &WidgetTextColorSource::textColorChanged, section,
                                  [widgets] { reportWidgetEdits(widgets); });
             return presentOnly(section);
         }},
    };
    return sections;
}

} // namespace kestrin
