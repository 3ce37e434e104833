// The STS connection editor in the gallery: a new connection (JSON), a
// listening one with some states switched off, one on plain text (no cue
// states), and one with long texts and a failed listen.
#include "families/sts/model/STSConnection.h"
#include "families/sts/views/STSConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GallerySTSWindow : public QWidget {
public:
    explicit GallerySTSWindow(std::shared_ptr<STSConnection> connection) : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new STSConnectionEditor(*connection_));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<STSConnection> connection_;
};

std::shared_ptr<STSConnection> connectionFor(const QString& state) {
    auto connection = makeSTSConnection();
    if (state == QLatin1String("listening")) {
        connection->info().setName(QStringLiteral("Stage machinery"));
        connection->setEnabled(true);
        connection->info().setStatus(ConnectionStatus::listening());
        connection->setObserveStateUnloaded(false);
        connection->setObserveStateUnknown(true);
    } else if (state == QLatin1String("plain-text")) {
        connection->setEnabled(true);
        connection->setMethod(STSConnection::Method::ascii);
        connection->setPort(2010);
        connection->info().setStatus(ConnectionStatus::listening());
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("Flying and revolve automation controller, stage left, "
                                                  "\u05D1\u05DE\u05D4 <b>upper</b> gallery"));
        connection->setEnabled(true);
        connection->setPort(65535);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Address already in use while binding port 65535 on every interface"), true));
    }
    return connection;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-sts"),
    {QStringLiteral("default"), QStringLiteral("listening"), QStringLiteral("plain-text"),
     QStringLiteral("long-texts")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GallerySTSWindow>(connectionFor(state));
    },
    QSize(640, 640)});

} // namespace
} // namespace kestrin
