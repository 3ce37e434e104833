// The grandMA3 connection editor in the gallery: a new connection, one with
// a valid prefix on an older console, one whose prefix is the actions' own,
// one reached over TCP, and one with long texts and an error.
#include "app/AppCoordinator.h"
#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/views/MA3ConnectionEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

// Makes a fresh connection for each call and dresses it for one gallery state. A name without a
// branch, "default" among them, gets the connection just as makeMA3Connection() made it.
std::shared_ptr<MA3Connection> connectionFor(const QString& state) {
    auto connection = makeMA3Connection();
    if (state == QLatin1String("prefix")) {
        connection->info().setName(QStringLiteral("Main console"));
        connection->setEnabled(true);
        // The older version shows in the prefix caption, which then quotes the path 13.13.1.6.X.
        connection->setVersion(MA3Version::v211_X);
        connection->setPrefix(QStringLiteral("/Show/"));
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("reserved-prefix")) {
        connection->setEnabled(true);
        connection->setPrefix(QStringLiteral("/kestrin"));
        connection->info().setStatus(ConnectionStatus::connectedErrors());
    } else if (state == QLatin1String("tcp")) {
        connection->setEnabled(true);
        // The editor shows its host row for the tcp method only, so the hostname set next is
        // visible in this state alone.
        connection->setMethod(MA3Connection::Method::tcp);
        connection->setHostname(QStringLiteral("192.0.2.20"));
        connection->setPort(9000);
        connection->info().setStatus(ConnectionStatus::disconnected());
    } else if (state == QLatin1String("long-texts")) {
        // The name joins right-to-left letters with literal tag characters, so the screen shows
        // whether text is reordered sensibly and whether tags are drawn as typed.
        connection->info().setName(QStringLiteral("grandMA3 full size for the upper gallery and the orchestra pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        // The highest port number there is, which gives the field its widest value.
        connection->setPort(65535);
        connection->setVersion(MA3Version::v221_X);
        connection->setPrefix(QStringLiteral("my show <b>"));
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    return connection;
}

// Registered while the program's static objects are built. The state names listed here come back
// as the state argument, so each must be spelled as in connectionFor(); a misspelt one would
// quietly show the default connection.
const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-ma3"),
    {QStringLiteral("default"), QStringLiteral("prefix"), QStringLiteral("reserved-prefix"), QStringLiteral("tcp"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(connectionFor(state), [&](MA3Connection& connection) {
            return new MA3ConnectionEditor(connection, &context.scene());
        });
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
