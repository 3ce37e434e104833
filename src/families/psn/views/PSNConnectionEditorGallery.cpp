// The PosiStageNet editor in the gallery: new, listening with units off
// their defaults, long texts.
#include "families/psn/model/PSNConnection.h"
#include "families/psn/views/PSNConnectionEditor.h"
#include "views/connections/ConnectionEditorGallery.h"

namespace kestrin {
namespace {
const GalleryRegistration editor(connectionEditorScreen<PSNConnection, PSNConnectionEditor>(
    QStringLiteral("connection-editor-psn"), &makePSNConnection, [](PSNConnection& connection, const QString& state) {
        if (state != QLatin1String("listening")) return;
        connection.setSourcePositionUnits(AutoPoint::SourcePositionUnits::feet);
        connection.setSourceRotationUnits(AutoPoint::SourceRotationUnits::degrees);
    }));
} // namespace
} // namespace kestrin
