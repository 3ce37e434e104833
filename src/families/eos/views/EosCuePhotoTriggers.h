#pragma once

#include "views/forms/FormRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace kestrin {

class CuePhotoCueListTrigger;
class EosConnection;

// The content of a row pushed to its trailing edge (a link).
QWidget* trailing(QWidget* content);

// The summary of a trigger's switches: execute, complete, stomp, in that
// order, each only when on, joined by ", ".
QString cuePhotoTriggerSummary(const CuePhotoCueListTrigger& trigger);

// The three switches of one trigger as cells of the triggers grid. Each
// switch writes through the trigger's setter on a click only, and follows
// the trigger's changes. Main thread.
class ConnectionCuePhotoCueListItem : public QObject {
    Q_OBJECT
public:
    ConnectionCuePhotoCueListItem(std::shared_ptr<CuePhotoCueListTrigger> trigger, QGridLayout& grid, int gridRow,
                                  QWidget* parent);
    ~ConnectionCuePhotoCueListItem() override;
    void refresh();
    const QUuid& id() const { return id_; }
    QLabel* cueListLabel() const { return cueList_; }
    QCheckBox* executeBox() const { return execute_; }
    QCheckBox* completeBox() const { return complete_; }
    QCheckBox* stompBox() const { return stomp_; }

private:
    std::weak_ptr<CuePhotoCueListTrigger> trigger_;
    QUuid id_;
    QPointer<QLabel> cueList_;
    QPointer<QCheckBox> execute_;
    QPointer<QCheckBox> complete_;
    QPointer<QCheckBox> stomp_;
};

// Every trigger of the connection in a grid: the cue list, then a switch per
// event. The connection keeps one trigger per cue list; the grid follows its
// list (rebuilt when the sequence of triggers changes) and is disabled while
// cue photos are off, the switches keeping their values. Main thread.
class EosConnectionCuePhotoTriggers : public FormRow {
    Q_OBJECT
public:
    explicit EosConnectionCuePhotoTriggers(EosConnection& connection, QWidget* parent = nullptr);
    ~EosConnectionCuePhotoTriggers() override;
    void refresh() override;
    const std::vector<std::unique_ptr<ConnectionCuePhotoCueListItem>>& items() const { return items_; }
    QWidget* grid() const { return gridBox_; }

private:
    void rebuild();

    // Gone when the connection is (a removal racing a redraw): nothing is read.
    QPointer<EosConnection> connection_;
    QWidget* gridBox_;
    QGridLayout* gridLayout_;
    std::vector<QUuid> shownIds_;
    std::vector<std::unique_ptr<ConnectionCuePhotoCueListItem>> items_;
};

// The three toggles of one trigger on a page of their own (the compact
// layout's): check boxes with their own labels, their marks in the accent
// colour. Only a click writes. Main thread.
class ConnectionCuePhotoTriggerPage : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionCuePhotoTriggerPage(std::shared_ptr<CuePhotoCueListTrigger> trigger, QWidget* parent = nullptr);
    void refresh();
    // Execute, complete, stomp.
    const std::vector<QAbstractButton*>& toggles() const { return toggles_; }

private:
    std::weak_ptr<CuePhotoCueListTrigger> trigger_;
    std::vector<QAbstractButton*> toggles_;
};

// The compact layout of the triggers: a heading, then one row per trigger
// named by its cue list, whose link shows the summary and opens the
// trigger's page through push. Never disabled. Main thread.
class EosConnectionCuePhotoTriggersCompact : public QWidget {
    Q_OBJECT
public:
    using Push = std::function<void(const QString& title, QWidget* page)>;
    EosConnectionCuePhotoTriggersCompact(EosConnection& connection, Push push, QWidget* parent = nullptr);
    void refresh();
    // The link of each row, in list order.
    const std::vector<QPushButton*>& links() const { return links_; }

private:
    void rebuild();

    // Gone when the connection is (a removal racing a redraw): nothing is read.
    QPointer<EosConnection> connection_;
    Push push_;
    QVBoxLayout* rows_;
    std::vector<QUuid> shownIds_;
    std::vector<QPushButton*> links_;
    std::vector<std::weak_ptr<CuePhotoCueListTrigger>> triggers_;
};

} // namespace kestrin
