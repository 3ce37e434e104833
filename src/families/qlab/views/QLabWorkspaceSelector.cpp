#include "families/qlab/views/QLabWorkspaceSelector.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabTexts.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormRow.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>

namespace kestrin {

namespace {
using Entry = QLabWorkspaceEntry;

Entry divider() { return {Entry::Kind::divider, {}, {}}; }
Entry missing(const QLabConnection& connection) {
    return {Entry::Kind::choice, localized("CONNECTION_QLAB_WORKSPACE_MISSING_LABEL"), connection.workspaceId()};
}
bool isUnassigned(const QLabWorkspaceGlobalID& id) { return id == QLabWorkspaceGlobalID::unassigned(); }

void appendSupported(std::vector<Entry>& entries, const QLabServer& server) {
    for (const auto& workspace : server.workspaces())
        if (workspace->version().isSupported()) entries.push_back({Entry::Kind::choice, workspace->name(), workspace->id()});
}
bool anySupported(const QLabServer& server) {
    const auto& list = server.workspaces();
    return std::any_of(list.begin(), list.end(), [](const auto& w) { return w->version().isSupported(); });
}
} // namespace

std::vector<QLabWorkspaceEntry> qLabConnectionWorkspacesList(const QLabConnection& connection,
                                                             const QLabServer& server) {
    std::vector<Entry> entries;
    if (server.origin().kind == QLabServerOrigin::Kind::discovered) {
        if (!anySupported(server)) return entries;
        entries.push_back({Entry::Kind::header, server.name(), {}});
        appendSupported(entries, server);
        return entries;
    }
    const auto& stored = connection.workspaceId();
    const auto& list = server.workspaces();
    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& w) {
        return w->version().isSupported() && w->id() == stored;
    });
    if (!isUnassigned(stored) && !listed) {
        entries.push_back(missing(connection));
        entries.push_back(divider());
    }
    appendSupported(entries, server);
    return entries;
}

std::vector<QLabWorkspaceEntry> qLabConnectionWorkspaceEntries(const QLabConnection& connection,
                                                               const QLabWorkspaceChoices& choices) {
    std::vector<Entry> entries{
        {Entry::Kind::choice, localized("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL"), QLabWorkspaceGlobalID::unassigned()}};
    auto append = [&](const QLabServer& server) {
        auto more = qLabConnectionWorkspacesList(connection, server);
        entries.insert(entries.end(), more.begin(), more.end());
    };
    const auto endpoint = connection.endpoint();
    if (!connection.serverDiscovery() && endpoint) {
        const auto& subscribed = choices.subscribed;
        const auto found = std::find_if(subscribed.begin(), subscribed.end(),
                                        [&](const auto& server) { return server->endpoint() == *endpoint; });
        if (found != subscribed.end()) {
            entries.push_back(divider());
            append(**found);
        }
        return entries;
    }
    entries.push_back(divider());
    const auto& stored = connection.workspaceId();
    const auto& supported = choices.supportedIds;
    if (!isUnassigned(stored) && std::find(supported.begin(), supported.end(), stored) == supported.end()) {
        entries.push_back(missing(connection));
        entries.push_back(divider());
    }
    for (const auto& server : choices.discovered) append(*server);
    return entries;
}

std::optional<LocalizedStringResource> qLabRecommendedVersionNote(const QLabWorkspace* chosen) {
    if (!chosen || chosen->version().isRecommended()) return std::nullopt;
    return Texts::connectionQlabMinRecommendedVersionInfo(QStringLiteral("5.4.0"));
}

namespace {
QComboBox* makePicker() {
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("qLabWorkspacePicker"));
    picker->setAccessibleName(localized("CONNECTION_QLAB_WORKSPACE_PICKER_LABEL"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}
} // namespace

QLabConnectionWorkspaceSelector::QLabConnectionWorkspaceSelector(QLabConnection& connection,
                                                                 std::shared_ptr<QLabService> service, QWidget* parent)
    : CaptionedRow(localized("CONNECTION_QLAB_WORKSPACE_PICKER_LABEL"), std::nullopt, true, makePicker(), parent),
      connection_(&connection), service_(service) {
    setObjectName(QStringLiteral("qLabWorkspaceSelector"));
    picker_ = findChild<QComboBox*>(QStringLiteral("qLabWorkspacePicker"));
    captionLabel()->setObjectName(QStringLiteral("qLabVersionNote"));
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (!connection_ || index < 0) return;
        const QVariant entry = picker_->itemData(index);
        if (!entry.isValid()) return;
        const auto at = static_cast<std::size_t>(entry.toInt());
        if (at >= entries_.size() || entries_[at].kind != QLabWorkspaceEntry::Kind::choice) return;
        connection_->setWorkspaceId(entries_[at].tag);
    });
    connect(&connection, &ConnectionBase::settingsChanged, this, &QLabConnectionWorkspaceSelector::refresh);
    if (service) {
        connect(service.get(), &QLabService::serversChanged, this, &QLabConnectionWorkspaceSelector::refresh);
        connect(service.get(), &QLabService::discoveredWorkspacesCountChanged, this,
                &QLabConnectionWorkspaceSelector::refresh);
    }
    refresh();
}

void QLabConnectionWorkspaceSelector::refresh() {
    if (!connection_) return;
    const auto service = service_.lock();
    QLabWorkspaceChoices choices;
    if (service) choices = {service->discoveredServers(), service->subscribedServers(),
                            service->discoveredSupportedWorkspaceIds()};
    entries_ = qLabConnectionWorkspaceEntries(*connection_, choices);

    // Rebuilt without a signal: showing the entries writes nothing.
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    int chosen = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& entry = entries_[i];
        switch (entry.kind) {
        case QLabWorkspaceEntry::Kind::divider: picker_->insertSeparator(picker_->count()); break;
        case QLabWorkspaceEntry::Kind::header: {
            picker_->addItem(entry.text);
            auto* model = qobject_cast<QStandardItemModel*>(picker_->model());
            if (auto* item = model ? model->item(picker_->count() - 1) : nullptr) {
                item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            break;
        }
        case QLabWorkspaceEntry::Kind::choice:
            picker_->addItem(entry.text, static_cast<int>(i));
            if (chosen < 0 && entry.tag == connection_->workspaceId()) chosen = picker_->count() - 1;
            break;
        }
    }
    picker_->setCurrentIndex(chosen);

    const auto workspace = service ? service->workspace(connection_->workspaceId()) : nullptr;
    setCaption(qLabRecommendedVersionNote(workspace.get()));
}

} // namespace kestrin
