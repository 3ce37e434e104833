// The ShowMotion connection editor in the gallery: new, listening with its
// group joined and every state followed, long texts.
#include "families/showmotion/model/ShowMotionConnection.h"
#include "families/showmotion/views/ShowMotionConnectionEditor.h"
#include "views/connections/ConnectionEditorGallery.h"

namespace kestrin {
namespace {
const GalleryRegistration editor(connectionEditorScreen<ShowMotionConnection, ShowMotionConnectionEditor>(
    QStringLiteral("connection-editor-show-motion"), &makeShowMotionConnection,
    [](ShowMotionConnection& connection, const QString& state) {
        if (state == QLatin1String("listening")) {
            connection.setObserveStateLoaded(true);
            connection.setMulticastReady(true);
        } else if (state == QLatin1String("long-texts")) {
            connection.setHostname(QStringLiteral("ff15:0000:0000:0000:0000:0000:0000:0042"));
            connection.setObserveStateRunning(false);
        }
        connection.interactionDebouncer().cancel();
    }));
} // namespace
} // namespace kestrin
