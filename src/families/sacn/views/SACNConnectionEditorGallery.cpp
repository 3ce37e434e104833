// The SACNConnection editor in the gallery: a new connection, an enabled one
// listening with its settings off their defaults, and one with long texts
// and a failure.
#include "app/AppCoordinator.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/views/SACNConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GallerySACNConnectionWindow : public QWidget {
public:
    GallerySACNConnectionWindow(std::shared_ptr<SACNConnection> connection, NetworkModel& network)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new SACNConnectionEditor(*connection_, network));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<SACNConnection> connection_;
};

std::shared_ptr<SACNConnection> connectionFor(const QString& state) {
    auto connection = makeSACNConnection();
    if (state == QLatin1String("listening")) {
        connection->info().setName(QStringLiteral("Stage tracking"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("v0"));
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setUniverse(63999);
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("Follow-spot and performer tracking, upstage left, "
                                                  "\u05D1\u05DE\u05D4 <b>upper</b> gallery"));
        connection->setEnabled(true);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 5568 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-s-acn"),
    {QStringLiteral("default"), QStringLiteral("listening"), QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GallerySACNConnectionWindow>(connectionFor(state), *context.coordinator().networkModel());
    },
    QSize(640, 760)});

} // namespace
} // namespace kestrin
