// The Hudson connection editor in the gallery: a new connection, an enabled
// one with the group joined, one whose join failed with some states
// switched off, and one with long texts.
#include "app/AppCoordinator.h"
#include "families/hudson/model/HudsonConnection.h"
#include "families/hudson/views/HudsonConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryHudsonWindow : public QWidget {
public:
    GalleryHudsonWindow(std::shared_ptr<HudsonConnection> connection, NetworkModel& network)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new HudsonConnectionEditor(*connection_, network));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<HudsonConnection> connection_;
};

std::shared_ptr<HudsonConnection> connectionFor(const QString& state) {
    auto connection = makeHudsonConnection();
    if (state == QLatin1String("joined")) {
        connection->info().setName(QStringLiteral("Scenery automation"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("en-kt0"));
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setMulticastReady(true);
        connection->setObserveStateLoaded(true);
    } else if (state == QLatin1String("join-failed")) {
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("10.0.0.7"));
        connection->setPort(54600);
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setObserveStateStopped(false);
        connection->setObserveStateCompleted(false);
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("Fly system and revolve automation controller, stage right, "
                                                  "\u05D1\u05DE\u05D4 <b>upper</b> gallery"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("239.255.255.250"));
        connection->setPort(65535);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-hudson"),
    {QStringLiteral("default"), QStringLiteral("joined"), QStringLiteral("join-failed"), QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryHudsonWindow>(connectionFor(state), *context.coordinator().networkModel());
    },
    QSize(640, 760)});

} // namespace
} // namespace kestrin
