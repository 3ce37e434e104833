// The grandMA2 connection editor in the gallery: a new connection, one on a
// MIDI device with a device filter, one whose device went missing, and one
// with long texts and an error.
#include "app/AppCoordinator.h"
#include "families/ma2/model/MA2Connection.h"
#include "families/ma2/views/MA2ConnectionEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

// Makes a fresh connection and adjusts it for the named state. A name that matches no branch, such
// as "default", returns it just as makeMA2Connection made it.
std::shared_ptr<MA2Connection> connectionFor(const QString& state) {
    auto connection = makeMA2Connection();
    if (state == QLatin1String("midi-device")) {
        connection->info().setName(QStringLiteral("Main console"));
        connection->setEnabled(true);
        connection->setMethod(MA2Connection::Method::midiInputConnection);
        // The device filter is 3 here, but no MIDI output identifier is set, unlike in the next
        // state.
        connection->setMSC({MSCDeviceID::device(3)});
        connection->info().setStatus(ConnectionStatus::disconnected());
    } else if (state == QLatin1String("device-missing")) {
        connection->setEnabled(true);
        connection->setMethod(MA2Connection::Method::midiInputConnection);
        // The picker reads this identifier back from the connection. The missing-device text is
        // set by hand below, not found by looking the device up.
        connection->setMidiOutputIdentifier(123456);
        connection->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("The MIDI device is missing"), false));
    } else if (state == QLatin1String("long-texts")) {
        // Long Latin text, Hebrew letters and tag-like characters in one name show how the rows
        // deal with width, mixed writing directions and markup.
        connection->info().setName(QStringLiteral("grandMA2 full size for the upper gallery and the orchestra pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        // The top of the 6000-6100 port range; the error text below repeats the number, so change
        // both together.
        connection->setPort(6100);
        connection->setMSC({MSCDeviceID::device(126)});
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 6100 on every interface"), true));
    }
    return connection;
}

// The names listed here have to match those compared in connectionFor: a misspelt one gives no
// error and shows the default connection. The scene is passed on, so the editor can include its
// jump row.
const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-ma2"),
    {QStringLiteral("default"), QStringLiteral("midi-device"), QStringLiteral("device-missing"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(connectionFor(state), [&](MA2Connection& connection) {
            return new MA2ConnectionEditor(connection, *context.coordinator().networkModel(), &context.scene());
        });
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
