// The DiGiCo connection editor in the gallery: a new connection, one that
// is connected, one with an unreachable console, and one with long texts.
#include "app/AppCoordinator.h"
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/views/DiGiCoConnectionEditor.h"
#include "foundation/LocalizedStringResource.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

std::shared_ptr<DiGiCoConnection> connectionFor(const QString& state) {
    auto connection = makeDiGiCoConnection();
    if (state == QLatin1String("connected")) {
        connection->info().setName(QStringLiteral("FOH console"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("192.0.2.30"));
        connection->info().setStatus(ConnectionStatus::connected());
    } else if (state == QLatin1String("unreachable")) {
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("192.0.2.31"));
        connection->setSendPort(9100);
        connection->info().setStatus(
            ConnectionStatus::connectedErrors(localized("CONNECTION_DIGICO_STATUS_UNREACHABLE_ERROR")));
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("Monitor desk for the upper gallery and the orchestra pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("monitor-console-stage-left.venue.example.org"));
        connection->setSendPort(65535);
        connection->setReceivePort(1);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 1 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-digico"),
    {QStringLiteral("default"), QStringLiteral("connected"), QStringLiteral("unreachable"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(connectionFor(state), [&](DiGiCoConnection& connection) {
            return new DiGiCoConnectionEditor(connection, *context.coordinator().networkModel());
        });
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
