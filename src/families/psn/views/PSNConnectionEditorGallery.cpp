// The PSNConnection editor in the gallery: a new connection, an enabled one
// listening with its settings off their defaults, and one with long texts
// and a failure.
#include "app/AppCoordinator.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/views/PSNConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryPSNConnectionWindow : public QWidget {
public:
    GalleryPSNConnectionWindow(std::shared_ptr<PSNConnection> connection, NetworkModel& network)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new PSNConnectionEditor(*connection_, network));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<PSNConnection> connection_;
};

std::shared_ptr<PSNConnection> connectionFor(const QString& state) {
    auto connection = makePSNConnection();
    if (state == QLatin1String("listening")) {
        connection->info().setName(QStringLiteral("Stage tracking"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("v0"));
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setSourcePositionUnits(AutoPoint::SourcePositionUnits::feet);
        connection->setSourceRotationUnits(AutoPoint::SourceRotationUnits::degrees);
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
    QStringLiteral("connection-editor-psn"),
    {QStringLiteral("default"), QStringLiteral("listening"), QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryPSNConnectionWindow>(connectionFor(state), *context.coordinator().networkModel());
    },
    QSize(640, 760)});

} // namespace
} // namespace kestrin
