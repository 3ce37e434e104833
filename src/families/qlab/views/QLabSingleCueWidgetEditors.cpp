#include "families/qlab/views/QLabSingleCueWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {
namespace {
const WidgetEditors::EditorRegistration<QLabLatestWidgetEditor, QLabLatestWidget> latestEditor;
const WidgetEditors::EditorRegistration<QLabPlayheadWidgetEditor, QLabPlayheadWidget> playheadEditor;
} // namespace
} // namespace kestrin
