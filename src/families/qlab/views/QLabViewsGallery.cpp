// The QLab screens in the gallery: the connection editor (new, found by
// discovery with an older workspace chosen, a stored workspace not found, a
// typed server with a passcode, and a workspace another connection follows),
// the found workspaces under a QLab connection's form and the add submenu,
// with nothing found, with workspaces of every version, and with long,
// right-to-left and markup-looking names.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabReplies.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/views/QLabConnectionEditor.h"
#include "families/qlab/views/QLabDiscoveryViews.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

QLabReplyWorkspace record(const char* id, const QString& name, const char* version) {
    QLabReplyWorkspace reply;
    reply.id = QUuid(QString::fromLatin1(id));
    reply.displayName = name;
    reply.version = QString::fromLatin1(version);
    return reply;
}

// A service of the picture's own, never started, with found servers.
std::shared_ptr<QLabService> serviceFor(const QString& state) {
    auto service = QLabService::make();
    if (state == QLatin1String("none") || state == QLatin1String("default")) return service;
    if (state == QLatin1String("long-rtl")) {
        auto stage = service->addFoundServer(QLabEndpoint::service(
            QStringLiteral("Sound desk in the upper circle with a name that runs on and on"), QStringLiteral("127.0.0.1"), 53000));
        stage->applyWorkspaces({record("{5a0e1b1c-0000-4000-8000-000000000001}",
                                       QStringLiteral("\u05D4\u05E6\u05D2\u05EA \u05E2\u05E8\u05D1 \u05E9\u05D1\u05EA"), "5.4.2"),
                                record("{5a0e1b1c-0000-4000-8000-000000000002}", QStringLiteral("<b>Matinee</b> & Co"),
                                       "5.3.0 6107")});
        return service;
    }
    auto booth = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Booth Mac"), QStringLiteral("127.0.0.1"), 53000));
    booth->applyWorkspaces({record("{5a0e1b1c-0000-4000-8000-000000000011}", QStringLiteral("Evening Show"), "5.4.1"),
                            record("{5a0e1b1c-0000-4000-8000-000000000012}", QStringLiteral("Rehearsal"), "5.3.1"),
                            record("{5a0e1b1c-0000-4000-8000-000000000013}", QStringLiteral("Old Tour"), "5.2.4")});
    auto spare = service->addFoundServer(QLabEndpoint::service(QStringLiteral("Spare Mac"), QStringLiteral("127.0.0.2"), 53000));
    spare->applyWorkspaces({record("{5a0e1b1c-0000-4000-8000-000000000021}", QStringLiteral("Evening Show Backup"), "6.0.0 b12")});
    return service;
}

// The picture keeps its connections and service alive, and takes back from
// the gallery's document what it added.
class GalleryQLabEditor : public QWidget {
public:
    GalleryQLabEditor(PortableSettings& document, const QString& state)
        : document_(document), service_(serviceFor(state == QLatin1String("discovered") ? QStringLiteral("found") : state)) {
        connection_ = makeQLabConnection();
        if (state == QLatin1String("discovered")) {
            connection_->setEnabled(true);
            connection_->info().setName(QStringLiteral("Rehearsal"));
            connection_->setWorkspaceId(service_->discoveredServers().front()->workspaces()[1]->id());
            connection_->info().setStatus(ConnectionStatus::connected());
        } else if (state == QLatin1String("missing")) {
            connection_->setEnabled(true);
            connection_->info().setName(QStringLiteral("Evening Show"));
            connection_->setWorkspaceId({QLabServerOrigin::discovered(QStringLiteral("Gone Mac")), QUuid::createUuid()});
            connection_->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("The workspace is not open on the QLab server.")));
        } else if (state == QLatin1String("manual")) {
            connection_->setEnabled(true);
            connection_->setServerDiscovery(false);
            connection_->setHostname(QStringLiteral("192.0.2.40"));
            connection_->setPort(53001);
            connection_->setNeedsPasscode(true);
            connection_->setPasscode(QStringLiteral("4518"));
        }
        PortableSettings* warningDocument = nullptr;
        if (state == QLatin1String("shared")) {
            // Two enabled connections of the gallery's document follow no workspace yet.
            for (int i = 0; i < 2; ++i) {
                auto added = std::dynamic_pointer_cast<QLabConnection>(document.addConnection(ConnectionKind::qLab));
                if (!added) continue;
                added->setEnabled(true);
                added_.insert(added->id());
                if (i == 0) connection_ = added;
            }
            warningDocument = &document;
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new QLabConnectionEditor(*connection_, warningDocument, service_, this));
        layout->addWidget(new QLabServersList(service_, connection_.get(), this));
        layout->addStretch(1);
    }
    ~GalleryQLabEditor() override {
        if (!added_.empty()) document_.removeConnections(added_);
    }

private:
    PortableSettings& document_;
    std::shared_ptr<QLabService> service_;
    std::shared_ptr<QLabConnection> connection_;
    std::set<QUuid> added_;
};

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-q-lab"),
    {QStringLiteral("default"), QStringLiteral("discovered"), QStringLiteral("missing"), QStringLiteral("manual"),
     QStringLiteral("shared")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryQLabEditor>(*context.coordinator().portableSettings(), state);
    },
    QSize(640, 900)});

class GalleryQLabFound : public QWidget {
public:
    explicit GalleryQLabFound(const QString& state) : service_(serviceFor(state)), connection_(makeQLabConnection()) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new QLabServersList(service_, connection_.get(), this));
        layout->addStretch(1);
    }

private:
    std::shared_ptr<QLabService> service_;
    std::shared_ptr<QLabConnection> connection_;
};

const GalleryRegistration list(GalleryScreen{
    QStringLiteral("qlab-found-workspaces"),
    {QStringLiteral("none"), QStringLiteral("found"), QStringLiteral("long-rtl")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryQLabFound>(state);
    },
    QSize(560, 420)});

// The menu keeps its service alive.
class GalleryQLabMenu : public QLabServersMenu {
public:
    GalleryQLabMenu(SceneViewModel& scene, PortableSettings& document, std::shared_ptr<QLabService> service)
        : QLabServersMenu(scene, document, nullptr, service), service_(std::move(service)) {}

private:
    std::shared_ptr<QLabService> service_;
};

const GalleryRegistration menu(GalleryScreen{
    QStringLiteral("qlab-found-workspaces-menu"),
    {QStringLiteral("none"), QStringLiteral("found"), QStringLiteral("long-rtl")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryQLabMenu>(context.scene(), *context.coordinator().portableSettings(),
                                                 serviceFor(state));
    },
    QSize()});

} // namespace
} // namespace kestrin
