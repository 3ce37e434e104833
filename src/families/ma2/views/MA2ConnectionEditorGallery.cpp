// The grandMA2 connection editor in the gallery: a new connection, one on a
// MIDI device with a device filter, one whose device went missing, and one
// with long texts and an error.
#include "app/AppCoordinator.h"
#include "families/ma2/model/MA2Connection.h"
#include "families/ma2/views/MA2ConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryMA2Window : public QWidget {
public:
    GalleryMA2Window(std::shared_ptr<MA2Connection> connection, NetworkModel& network, SceneViewModel& scene)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new MA2ConnectionEditor(*connection_, network, &scene));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<MA2Connection> connection_;
};

std::shared_ptr<MA2Connection> connectionFor(const QString& state) {
    auto connection = makeMA2Connection();
    if (state == QLatin1String("midi-device")) {
        connection->info().setName(QStringLiteral("Main console"));
        connection->setEnabled(true);
        connection->setMethod(MA2Connection::Method::midiInputConnection);
        connection->setMSC({MSCDeviceID::device(3)});
        connection->info().setStatus(ConnectionStatus::disconnected());
    } else if (state == QLatin1String("device-missing")) {
        connection->setEnabled(true);
        connection->setMethod(MA2Connection::Method::midiInputConnection);
        connection->setMidiOutputIdentifier(123456);
        connection->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("The MIDI device is missing"), false));
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("grandMA2 full size for the upper gallery and the orchestra pit, "
                                                  "\u05D1\u05DE\u05D4 <b>stage left</b>"));
        connection->setEnabled(true);
        connection->setPort(6100);
        connection->setMSC({MSCDeviceID::device(126)});
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 6100 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-ma2"),
    {QStringLiteral("default"), QStringLiteral("midi-device"), QStringLiteral("device-missing"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryMA2Window>(connectionFor(state), *context.coordinator().networkModel(),
                                                  context.scene());
    },
    QSize(640, 900)});

} // namespace
} // namespace kestrin
