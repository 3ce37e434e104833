// The Absolute connection editor in the gallery: a new connection, an
// enabled one whose group is joined, one whose join failed, and one with
// long and right-to-left texts.
#include "families/absolute/model/AbsoluteConnection.h"
#include "families/absolute/views/AbsoluteConnectionEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryAbsoluteWindow : public QWidget {
public:
    GalleryAbsoluteWindow(NetworkModel& network, std::shared_ptr<AbsoluteConnection> connection)
        : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        // The editor is made without a parent; adding it to the layout makes it a child of this
        // window, which then deletes it. It works on the connection by reference, hence the shared
        // pointer the window holds.
        layout->addWidget(new AbsoluteConnectionEditor(network, *connection_));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<AbsoluteConnection> connection_;
};

// Each call makes a new connection, so one picture's settings never show in another. The texts
// compared here must match the states registered below; "default" matches no branch and shows the
// connection as it was made.
std::shared_ptr<AbsoluteConnection> connectionFor(const QString& state) {
    auto connection = makeAbsoluteConnection();
    if (state == QLatin1String("joined")) {
        connection->info().setName(QStringLiteral("Show control"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("eth0"));
        // Readiness and status are set by hand, not reached by joining a group.
        connection->setMulticastReady(true);
        connection->info().setStatus(ConnectionStatus::connected());
    } else if (state == QLatin1String("join-failed")) {
        connection->info().setName(QStringLiteral("Show control"));
        connection->setEnabled(true);
        // The status text below repeats this group, so change both together.
        connection->setHostname(QStringLiteral("239.255.42.99"));
        connection->setPort(60000);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("The multicast group 239.255.42.99 could not be joined on eth0"), true));
    } else if (state == QLatin1String("long-texts")) {
        // The name starts right to left, goes on left to right and contains a bold tag, which
        // shows how the editor lays out mixed directions and whether it takes markup literally.
        connection->info().setName(QStringLiteral("\u05D1\u05E7\u05E8\u05EA \u05DE\u05D5\u05E4\u05E2 "
                                                  "<b>Stage Left</b> show controller with a very long name indeed"));
        connection->setEnabled(true);
        connection->setInterface(QStringLiteral("enp0s31f6-very-long-interface-name"));
        // An IPv6 group written out in full, 39 characters, together with the highest port 16 bits
        // can hold, fills the fields with their longest plain values.
        connection->setHostname(QStringLiteral("ff15:0000:0000:0000:0000:0000:0000:0042"));
        connection->setPort(65535);
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("No datagram from the show controller for a long time on this group and port"), true));
    }
    // Settle the interaction pause before the picture, so nothing is delivered.
    connection->interactionDebouncer().cancel();
    return connection;
}

// These states name the pictures, and each is passed to connectionFor as it stands.
const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-absolute"),
    {QStringLiteral("default"), QStringLiteral("joined"), QStringLiteral("join-failed"),
     QStringLiteral("long-texts")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryAbsoluteWindow>(context.networkModel(), connectionFor(state));
    },
    QSize(560, 420)});

} // namespace
} // namespace kestrin
