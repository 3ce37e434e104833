#include "families/digico/views/DiGiCoWidgetEditors.h"

#include "views/widgets/common/WidgetEditors.h"

namespace kestrin {

namespace {
const WidgetEditors::EditorRegistration<DiGiCoChannelWidgetEditor, DiGiCoChannelWidget> channelEditor;
const WidgetEditors::EditorRegistration<DiGiCoInfoWidgetEditor, DiGiCoInfoWidget> infoEditor;
const WidgetEditors::EditorRegistration<DiGiCoSnapshotWidgetEditor, DiGiCoSnapshotWidget> snapshotEditor;
const WidgetEditors::EditorRegistration<DiGiCoSnapshotElapsedWidgetEditor, DiGiCoSnapshotElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
