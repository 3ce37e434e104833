#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;

namespace kestrin {

class PortableSettings;
class QLabConnection;
class QLabService;
class QLabWorkspace;

// One line of the cue-list picker: a choosable list (or the none and missing
// entries) or a divider.
struct QLabCueListChoice {
    enum class Kind { choice, divider };
    Kind kind = Kind::choice;
    QString text;
    QUuid tag;
    friend bool operator==(const QLabCueListChoice&, const QLabCueListChoice&) = default;
};

// The workspace a QLab connection follows, as far as the service knows it: a
// typed server's among the subscribed servers only, else any found server's
// while some workspace is found.
std::shared_ptr<QLabWorkspace> qLabFollowedWorkspace(const QLabConnection& connection, const QLabService& service);

// The whole picker for widgets whose first one stores current: none first;
// then, with the workspace, a divider, a missing entry and a divider for a
// stored list it lacks, and its lists by name; without it, a divider and a
// missing entry for a stored list.
std::vector<QLabCueListChoice> qLabCueListChoices(const QLabWorkspace* workspace, const QUuid& current);

// The cue-list row of the QLab single-cue editors: offers the lists of the
// workspace the selected widgets' common connection follows and writes the
// chosen list into every one of them. Absent while the widgets are bound to
// different connections. Showing writes nothing: a stored list the workspace
// lacks stays, shown as missing, until the operator picks another. Follows
// the document's connections and the service. Main thread.
class QLabCueListSelector : public FormRow {
    Q_OBJECT
public:
    QLabCueListSelector(WidgetSelection widgets, MultiBinding<QUuid> cueList, PortableSettings* settings,
                        std::shared_ptr<QLabService> service, QWidget* parent = nullptr);

    QComboBox* picker() const { return picker_; }
    const std::vector<QLabCueListChoice>& choices() const { return choices_; }
    void refresh() override;

Q_SIGNALS:
    void wrote();

private:
    // The connection every widget is bound to; none while they differ.
    std::optional<QUuid> commonConnection() const;
    QLabConnection* connection(const QUuid& id) const;

    WidgetSelection widgets_;
    MultiBinding<QUuid> cueList_;
    QPointer<PortableSettings> settings_;
    std::weak_ptr<QLabService> service_;
    QComboBox* picker_;
    std::vector<QLabCueListChoice> choices_;
    // The connection whose settings the row follows now.
    QPointer<QLabConnection> followed_;
};

} // namespace kestrin
