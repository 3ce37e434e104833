#include "families/eos/views/EosWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

EosCueWidgetEditor::EosCueWidgetEditor(WidgetEditorProxy<EosCueWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(presetPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("eosCueWidgetEditor"));
    follow(proxy_.sources);
}

EosElapsedWidgetEditor::EosElapsedWidgetEditor(WidgetEditorProxy<EosElapsedWidget> proxy, QWidget* parent)
    : WidgetConfigurationSection(elapsedPattern(proxy.sources), parent), proxy_(std::move(proxy)) {
    setObjectName(QStringLiteral("eosElapsedWidgetEditor"));
    follow(proxy_.sources);
}

namespace {
const WidgetEditors::EditorRegistration<EosCueWidgetEditor, EosCueWidget> cueEditor;
const WidgetEditors::EditorRegistration<EosElapsedWidgetEditor, EosElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
