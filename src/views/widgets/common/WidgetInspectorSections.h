#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"

#include <functional>
#include <vector>

class QWidget;

namespace kestrin {

struct WidgetInspectorContext;

// The sections every selection shows, over all its widgets, before the
// editor of their kind: general, then sizing, then text format, then
// colour. Each maker builds its section afresh over the widgets (and its
// own proxy), or none when it has nothing to show for them.
struct WidgetInspectorSectionMaker {
    const char* name;
    std::function<QWidget*(WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent)> make;
};

const std::vector<WidgetInspectorSectionMaker>& widgetInspectorSections();

} // namespace kestrin
