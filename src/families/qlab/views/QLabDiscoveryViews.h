#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "views/settings/connections/FoundDevicesViews.h"

#include <QAction>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class PortableSettings;
class QLabConnection;
class QLabServer;
class QLabService;
class QLabWorkspace;
struct QLabVersion;

// ---- The add menu ----

// One found workspace in the menu: "name vX.Y.Z", with the required version
// when it is too old to follow; enabled while it is supported and the
// document can take another QLab connection.
class QLabWorkspacesMenuItem : public QAction {
    Q_OBJECT
public:
    QLabWorkspacesMenuItem(const QLabWorkspace& workspace, bool canAdd, QObject* parent = nullptr);
    const QLabWorkspaceGlobalID& workspaceId() const { return workspaceId_; }
    static QString title(const QString& name, const QLabVersion& version);

private:
    QLabWorkspaceGlobalID workspaceId_;
};

// The entries of one found server, in the server's order.
struct QLabWorkspacesMenu {
    static std::vector<QLabWorkspacesMenuItem*> items(const QLabServer& server, bool canAdd);
};

// The servers the QLab service found, each a section of its workspaces under
// its name, or a single disabled none text. Choosing a workspace adds an
// enabled connection following it and selects it. Follows the service while
// shown. Main thread.
class QLabServersMenu : public FoundDevicesMenu {
    Q_OBJECT
public:
    // Follows the QLab service of the document's network model, or the one given.
    QLabServersMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr,
                    std::shared_ptr<QLabService> service = nullptr);

    // The found workspace of that id becomes a connection; its id, or none.
    std::optional<QUuid> add(const QLabWorkspaceGlobalID& workspaceId);

private:
    void bind();
    void build();

    std::shared_ptr<QLabService> given_;
    std::weak_ptr<QLabService> service_;
};

// ---- Under a QLab connection's form ----

// One found workspace: its name and a use button (disabled while it is not
// supported) that points the connection at it, then its server's name and
// its version with what it lacks.
class QLabWorkspacesListItem : public FoundDeviceRow {
    Q_OBJECT
public:
    // server is the workspace's own, none once it is gone.
    QLabWorkspacesListItem(const std::shared_ptr<QLabWorkspace>& workspace, const QLabServer* server,
                           QLabConnection* connection, QWidget* parent = nullptr);

    // "v5.3.1 (v5.4.0+ recommended for improved performance)", and the like.
    static QString versionText(const QLabVersion& version);

private:
    std::weak_ptr<QLabWorkspace> workspace_;
    QPointer<QLabConnection> connection_;
};

// The rows of one found server, in its order.
struct QLabWorkspacesList {
    static std::vector<QLabWorkspacesListItem*> rows(const QLabServer& server, QLabConnection* connection);
};

// Every workspace of every found server, each with its use button, or a none
// text. Follows the service. Main thread.
class QLabServersList : public FoundDevicesSection {
    Q_OBJECT
public:
    // Without a service only the none text shows.
    QLabServersList(std::shared_ptr<QLabService> service, QLabConnection* connection, QWidget* parent = nullptr);

private:
    void build();

    std::weak_ptr<QLabService> service_;
    QPointer<QLabConnection> connection_;
};

} // namespace kestrin
