#include "views/connections/ConnectionEditorGallery.h"

#include "models/network/Connection.h"

namespace kestrin {

void applyGalleryConnectionState(Connection& connection, const QString& state) {
    if (state == QLatin1String("listening")) {
        connection.info().setName(QStringLiteral("Stage tracking"));
        connection.setEnabled(true);
        connection.setInterface(QStringLiteral("en-kt0"));
        connection.info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        connection.info().setName(QStringLiteral("Follow-spot and performer tracking, upstage left, "
                                                 "\u05D1\u05DE\u05D4 <b>upper</b> gallery"));
        connection.setEnabled(true);
        connection.info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 5568 on every interface"), true));
    }
}

} // namespace kestrin
