#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetKind.h"

#include <functional>
#include <memory>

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

// The proxy a kind's editor is made with: those of the widgets that are of
// class W, in selection order.
template <class W>
WidgetEditorProxy<W> proxyOver(const WidgetSelection& widgets) {
    WidgetEditorProxy<W> proxy;
    for (const auto& widget : widgets) {
        if (auto ofClass = std::dynamic_pointer_cast<W>(widget)) proxy.sources.push_back(std::move(ofClass));
    }
    return proxy;
}

// Registers Editor, made from a proxy over W, as the editor of W's kind.
template <class Editor, class W>
struct EditorRegistration : Registration {
    EditorRegistration()
        : Registration(W::staticKind, [](WidgetInspectorContext&, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
              return new Editor(proxyOver<W>(widgets), parent);
          }) {}
};
} // namespace WidgetEditors

// The editor of the kind over those of the widgets that are of it (the
// others are dropped); none for a kind no family registered yet, whose
// widgets show the common sections only.
QWidget* makeWidgetEditor(WidgetInspectorContext& context, const WidgetSelection& widgets, WidgetKind kind,
                          QWidget* parent);

} // namespace kestrin
