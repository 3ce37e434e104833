// The Emtech connection editor in the gallery: a new connection, an enabled
// one whose group is joined, one that failed to join with long texts, and
// one that follows no cue state.
#include "app/AppCoordinator.h"
#include "families/emtech/model/EmtechConnection.h"
#include "families/emtech/views/EmtechConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryEmtechWindow : public QWidget {
public:
    GalleryEmtechWindow(std::shared_ptr<EmtechConnection> connection, NetworkModel& network)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new EmtechConnectionEditor(*connection_, network));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<EmtechConnection> connection_;
};

std::shared_ptr<EmtechConnection> connectionFor(const QString& state) {
    auto connection = makeEmtechConnection();
    if (state == QLatin1String("joined")) {
        connection->info().setName(QStringLiteral("Fly floor"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("eth0"));
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setMulticastReady(true);
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral(
            "\u05DE\u05E2\u05E8\u05DB\u05EA Upstage automation controller for the main stage flying system"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("automation-controller.main-theatre.example.org"));
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 54549 on every interface"), true));
        connection->setMulticastReady(false);
    } else if (state == QLatin1String("no-states")) {
        connection->setObserveStates({false, false});
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-emtech"),
    {QStringLiteral("default"), QStringLiteral("joined"), QStringLiteral("long-texts"), QStringLiteral("no-states")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryEmtechWindow>(connectionFor(state), *context.coordinator().networkModel());
    },
    QSize(640, 620)});

} // namespace
} // namespace kestrin
