#include "families/hudson/views/HudsonWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

HudsonCueWidgetEditor::HudsonCueWidgetEditor(WidgetEditorProxy<HudsonCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("hudsonCueWidgetEditor"));
    follow(proxy_.sources);
}

HudsonElapsedWidgetEditor::HudsonElapsedWidgetEditor(WidgetEditorProxy<HudsonElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(elapsedPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("hudsonElapsedWidgetEditor"));
    follow(proxy_.sources);
}

namespace {
const WidgetEditors::EditorRegistration<HudsonCueWidgetEditor, HudsonCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<HudsonElapsedWidgetEditor, HudsonElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
