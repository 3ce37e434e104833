// The ETC Response connection editor in the gallery: a new connection, a
// MIDI gateway with the group joined and filters set, one whose join
// failed, and one with long texts and an error.
#include "app/AppCoordinator.h"
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "families/etcresponse/views/ETCResponseConnectionEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

std::shared_ptr<ETCResponseConnection> connectionFor(const QString& state) {
    auto connection = makeETCResponseConnection();
    if (state == QLatin1String("midi-joined")) {
        connection->info().setName(QStringLiteral("Lighting gateway"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("en-kt0"));
        connection->setIsMulticast(true);
        connection->setModel(ResponseGateway::midi);
        connection->setTerminator(ResponseTerminator::carriageReturnLineFeed);
        connection->setMSC({MSCDeviceID::device(112), MSCCommandFormat::lightingGeneral, MSCCommand::go});
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setMulticastReady(true);
    } else if (state == QLatin1String("join-failed")) {
        connection->setEnabled(true);
        connection->setIsMulticast(true);
        connection->setHostname(QStringLiteral("239.1.2.3"));
        connection->setPort(5005);
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("Response gateway for the upper gallery and the orchestra pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        connection->setModel(ResponseGateway::midi);
        connection->setTerminator(ResponseTerminator::none);
        connection->setPort(65535);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-etc-response"),
    {QStringLiteral("default"), QStringLiteral("midi-joined"), QStringLiteral("join-failed"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(connectionFor(state), [&](ETCResponseConnection& connection) {
            return new ETCResponseConnectionEditor(connection, *context.coordinator().networkModel());
        });
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
