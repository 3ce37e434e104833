#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetKind.h"

#include <functional>

class QWidget;

namespace kestrin {

struct WidgetInspectorContext;

// Each family registers the editor of its widget kinds from a file in its
// own folder (src/views/widgets/<family>/), so the inspector names no
// family. The maker receives only widgets of its kind, in selection order.
namespace WidgetEditors {
using Maker = std::function<QWidget*(WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent)>;

struct Registration {
    Registration(WidgetKind kind, Maker maker);
};

const Maker* maker(WidgetKind kind);
} // namespace WidgetEditors

// The editor of the kind over those of the widgets that are of it (the
// others are dropped); none for a kind no family registered yet, whose
// widgets show the common sections only.
QWidget* makeWidgetEditor(WidgetInspectorContext& context, const WidgetSelection& widgets, WidgetKind kind,
                          QWidget* parent);

} // namespace kestrin
