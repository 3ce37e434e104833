#include "families/qlab/views/QLabActiveWidgetEditor.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {
namespace {
const WidgetEditors::EditorRegistration<QLabActiveWidgetEditor, QLabActiveWidget> editor;
} // namespace
} // namespace kestrin
