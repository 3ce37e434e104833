// The sACN input editor in the gallery: new, listening on the last universe, long texts.
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/views/SACNConnectionEditor.h"
#include "views/connections/ConnectionEditorGallery.h"

namespace kestrin {
namespace {
const GalleryRegistration editor(connectionEditorScreen<SACNConnection, SACNConnectionEditor>(
    QStringLiteral("connection-editor-s-acn"), &makeSACNConnection, [](SACNConnection& connection, const QString& state) {
        if (state == QLatin1String("listening")) connection.setUniverse(63999);
    }));
} // namespace
} // namespace kestrin
