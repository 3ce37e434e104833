#include "families/absolute/views/AbsoluteWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

AbsoluteCueWidgetEditor::AbsoluteCueWidgetEditor(WidgetEditorProxy<AbsoluteCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteCueWidgetEditor"));
    follow(proxy_.sources);
}

AbsoluteElapsedWidgetEditor::AbsoluteElapsedWidgetEditor(WidgetEditorProxy<AbsoluteElapsedWidget> proxy,
                                                         QWidget* parent)
    : WidgetConfigurationSection(elapsedPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteElapsedWidgetEditor"));
    follow(proxy_.sources);
}

AbsoluteIOWidgetEditor::AbsoluteIOWidgetEditor(WidgetEditorProxy<AbsoluteIOWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("absoluteIOWidgetEditor"));
    follow(proxy_.sources);
}

namespace {
const WidgetEditors::EditorRegistration<AbsoluteCueWidgetEditor, AbsoluteCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<AbsoluteElapsedWidgetEditor, AbsoluteElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<AbsoluteIOWidgetEditor, AbsoluteIOWidget> ioEditor;
} // namespace

} // namespace kestrin
