#pragma once

#include "foundation/AppSymbol.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace kestrin {

class FormSection;
class PortableSettings;
class SceneViewModel;

// What every inspector section may reach besides its widgets: the window's
// scene view model, the settings document, and how to bring the settings
// window to the front. Main thread.
struct WidgetInspectorContext {
    SceneViewModel& scene;
    PortableSettings& settings;
    std::function<void()> openSettingsWindow;
    // After a conversion: the host's own selection follows the new widget
    // (the canvas selection in the main window); the settings window's
    // selection is always set.
    std::function<void(const QUuid&)> selectWidget;
};

} // namespace kestrin
