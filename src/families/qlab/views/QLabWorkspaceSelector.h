#pragma once

#include "families/qlab/model/QLabActiveCue.h"

#include "foundation/LocalizedStringResource.h"
#include "views/forms/FormRow.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace kestrin {

class QLabConnection;
class QLabServer;
class QLabService;
class QLabWorkspace;

// One line of the workspace picker: a choosable workspace (or the none and
// missing entries), a server's header, or a divider.
struct QLabWorkspaceEntry {
    enum class Kind { choice, header, divider };
    Kind kind = Kind::choice;
    QString text;
    QLabWorkspaceGlobalID tag;
    friend bool operator==(const QLabWorkspaceEntry&, const QLabWorkspaceEntry&) = default;
};

// What the QLab service knows that the picker offers.
struct QLabWorkspaceChoices {
    std::vector<std::shared_ptr<QLabServer>> discovered;
    std::vector<std::shared_ptr<QLabServer>> subscribed;
    std::vector<QLabWorkspaceGlobalID> supportedIds;
};

// The entries of one server: a found server's supported workspaces under its
// name (nothing when none is supported); a typed server's, without a header,
// after a missing entry for a stored workspace it does not list.
std::vector<QLabWorkspaceEntry> qLabConnectionWorkspacesList(const QLabConnection& connection,
                                                             const QLabServer& server);
// The whole picker: none first, then the typed server's workspaces, or the
// found servers' with a missing entry for a stored workspace not found.
std::vector<QLabWorkspaceEntry> qLabConnectionWorkspaceEntries(const QLabConnection& connection,
                                                               const QLabWorkspaceChoices& choices);
// The note under the picker for the chosen workspace; none when it is not
// found or runs a recommended version.
std::optional<LocalizedStringResource> qLabRecommendedVersionNote(const QLabWorkspace* chosen);

// The workspace picker of a QLab connection, a form row with the version
// note as its caption.
// Only the operator's choice writes the connection's workspace; a stored
// workspace without an entry selects none. Follows the connection and the
// service. Main thread.
class QLabConnectionWorkspaceSelector : public CaptionedRow {
    Q_OBJECT
public:
    // Without a service only the none entry (and a missing one) is offered.
    QLabConnectionWorkspaceSelector(QLabConnection& connection, std::shared_ptr<QLabService> service,
                                    QWidget* parent = nullptr);

    QComboBox* picker() const { return picker_; }
    QLabel* versionNote() const { return captionLabel(); }
    const std::vector<QLabWorkspaceEntry>& entries() const { return entries_; }
    void refresh() override;

private:
    QPointer<QLabConnection> connection_;
    std::weak_ptr<QLabService> service_;
    QComboBox* picker_;
    std::vector<QLabWorkspaceEntry> entries_;
};

} // namespace kestrin
