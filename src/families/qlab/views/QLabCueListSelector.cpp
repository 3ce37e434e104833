#include "families/qlab/views/QLabCueListSelector.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabServer.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "families/qlab/widgets/QLabCountdownText.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/settings/PortableSettings.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace kestrin {

namespace {
using Choice = QLabCueListChoice;

Choice divider() { return {Choice::Kind::divider, {}, {}}; }
Choice missing(const QUuid& list) { return {Choice::Kind::choice, localized("WIDGET_QLAB_CUE_LIST_MISSING_LABEL"), list}; }
} // namespace

std::shared_ptr<QLabWorkspace> qLabFollowedWorkspace(const QLabConnection& connection, const QLabService& service) {
    const auto& wanted = connection.workspaceId();
    const auto find = [&](const QLabServer& server) -> std::shared_ptr<QLabWorkspace> {
        for (const auto& workspace : server.workspaces())
            if (workspace->id() == wanted) return workspace;
        return nullptr;
    };
    const auto endpoint = connection.endpoint();
    if (!connection.serverDiscovery() && endpoint) {
        // A typed server is never looked for among the found ones.
        for (const auto& server : service.subscribedServers())
            if (server->endpoint() == *endpoint) return find(*server);
        return nullptr;
    }
    if (service.discoveredWorkspacesCount() < 1) return nullptr;
    for (const auto& server : service.discoveredServers())
        if (auto workspace = find(*server)) return workspace;
    return nullptr;
}

std::vector<QLabCueListChoice> qLabCueListChoices(const QLabWorkspace* workspace, const QUuid& current) {
    std::vector<Choice> choices{
        {Choice::Kind::choice, localized("CONNECTION_QLAB_WORKSPACE_UNASSIGNED_LABEL"), qLabPlaceholderCueListId()}};
    const bool stored = current != qLabPlaceholderCueListId();
    if (!workspace) {
        if (stored) {
            choices.push_back(divider());
            choices.push_back(missing(current));
        }
        return choices;
    }
    choices.push_back(divider());
    const auto& lists = workspace->cueLists();
    const bool listed =
        std::any_of(lists.begin(), lists.end(), [&](const QLabCueListEntry& list) { return list.id == current; });
    if (stored && !listed) {
        choices.push_back(missing(current));
        choices.push_back(divider());
    }
    for (const auto& list : lists) choices.push_back({Choice::Kind::choice, list.name, list.id});
    return choices;
}

namespace {
QComboBox* makePicker(QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setObjectName(QStringLiteral("qLabCueListPicker"));
    picker->setAccessibleName(localized("WIDGET_QLAB_CUE_LIST_LABEL"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}
} // namespace

QLabCueListSelector::QLabCueListSelector(WidgetSelection widgets, MultiBinding<QUuid> cueList,
                                         PortableSettings* settings, std::shared_ptr<QLabService> service,
                                         QWidget* parent)
    : FormRow(localized("WIDGET_QLAB_CUE_LIST_LABEL"), parent), widgets_(std::move(widgets)),
      cueList_(std::move(cueList)), settings_(settings), service_(service), picker_(makePicker(this)) {
    setObjectName(QStringLiteral("qLabCueListSelector"));
    setContent(picker_);
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        const QVariant at = picker_->itemData(index);
        if (!at.isValid()) return;
        const auto i = static_cast<std::size_t>(at.toInt());
        if (i >= choices_.size() || choices_[i].kind != Choice::Kind::choice) return;
        cueList_.setAll(choices_[i].tag);
        refresh();
        Q_EMIT wrote();
    });
    for (const auto& widget : widgets_)
        if (auto* part = widget->connection())
            refreshOn(part, &WidgetConnectionCommon::connectionIdChanged);
    if (settings_) refreshOn(settings_.data(), &PortableSettings::connectionsChanged);
    if (service) {
        refreshOn(service.get(), &QLabService::serversChanged);
        refreshOn(service.get(), &QLabService::discoveredWorkspacesCountChanged);
    }
    refresh();
}

std::optional<QUuid> QLabCueListSelector::commonConnection() const {
    std::optional<QUuid> common;
    for (const auto& widget : widgets_) {
        const auto id = widget->connectionId().value_or(QUuid());
        if (!common) common = id;
        else if (*common != id) return std::nullopt;
    }
    return common;
}

QLabConnection* QLabCueListSelector::connection(const QUuid& id) const {
    if (!settings_) return nullptr;
    return dynamic_cast<QLabConnection*>(settings_->connection(id).get());
}

void QLabCueListSelector::refresh() {
    const auto common = commonConnection();
    const auto current = cueList_.first();
    setHidden(!common || !current);
    if (!common || !current) return;
    setLabelText(labelMarkingMixed(localized("WIDGET_QLAB_CUE_LIST_LABEL"), cueList_));

    auto* qlab = connection(*common);
    if (qlab != followed_) {
        if (followed_) disconnect(followed_, nullptr, this, nullptr);
        followed_ = qlab;
        if (qlab) refreshOn(qlab, &ConnectionBase::settingsChanged);
    }
    const auto service = service_.lock();
    const auto workspace = qlab && service ? qLabFollowedWorkspace(*qlab, *service) : nullptr;
    choices_ = qlab ? qLabCueListChoices(workspace.get(), *current)
                    : qLabCueListChoices(nullptr, qLabPlaceholderCueListId());

    // Rebuilt without a signal: showing the entries writes nothing.
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    int chosen = -1;
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        const auto& choice = choices_[i];
        if (choice.kind == Choice::Kind::divider) {
            picker_->insertSeparator(picker_->count());
            continue;
        }
        picker_->addItem(choice.text, static_cast<int>(i));
        if (chosen < 0 && !cueList_.isMixed() && choice.tag == *current) chosen = picker_->count() - 1;
    }
    picker_->setCurrentIndex(chosen);
}

} // namespace kestrin
