// The PRG connection editor in the gallery: new, listening as console 6 with
// its group joined, long texts.
#include "families/prg/model/PRGConnection.h"
#include "families/prg/views/PRGConnectionEditor.h"
#include "views/connections/ConnectionEditorGallery.h"

namespace kestrin {
namespace {
const GalleryRegistration editor(connectionEditorScreen<PRGConnection, PRGConnectionEditor>(
    QStringLiteral("connection-editor-prg"), &makePRGConnection, [](PRGConnection& connection, const QString& state) {
        if (state == QLatin1String("listening")) {
            connection.setConsoleNumber(6);
            connection.setMulticastReady(true);
        } else if (state == QLatin1String("long-texts")) {
            connection.setHostname(QStringLiteral("ff15:0000:0000:0000:0000:0000:0000:0042"));
        }
        connection.interactionDebouncer().cancel();
    }));
} // namespace
} // namespace kestrin
