#include "families/emtech/views/EmtechWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

EmtechCueWidgetEditor::EmtechCueWidgetEditor(WidgetEditorProxy<EmtechCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechCueWidgetEditor"));
    follow(proxy_.sources);
}

EmtechElapsedWidgetEditor::EmtechElapsedWidgetEditor(WidgetEditorProxy<EmtechElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(elapsedPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechElapsedWidgetEditor"));
    follow(proxy_.sources);
}

EmtechIOWidgetEditor::EmtechIOWidgetEditor(WidgetEditorProxy<EmtechIOWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("emtechIOWidgetEditor"));
    follow(proxy_.sources);
}

namespace {
const WidgetEditors::EditorRegistration<EmtechCueWidgetEditor, EmtechCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EmtechElapsedWidgetEditor, EmtechElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<EmtechIOWidgetEditor, EmtechIOWidget> ioEditor;
} // namespace

} // namespace kestrin
