#pragma once

#include "models/network/ConnectionInfo.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;

namespace kestrin {

class ConnectionStatusPill;

// One row of the sidebar's status lists: the status pill, the icon of the
// connection's kind, the cue-photo badge and the name. A row whose status
// is disabled shows nothing. A double click asks for the settings of the
// row's list element. Reads the status record on the main thread and redraws
// on its signals.
class ConnectionStatusItem : public QWidget {
    Q_OBJECT
public:
    // Connections have a control link and cue photos; actions sources don't.
    enum class Family { connection, actions };

    ConnectionStatusItem(ConnectionInfo& info, QUuid elementId, Family family, QWidget* parent = nullptr);

    const QUuid& elementId() const { return elementId_; }
    // The row's identity: the status record's running id.
    const QUuid& runningId() const { return runningId_; }
    // False while the status is disabled.
    bool shown() const { return shown_; }

Q_SIGNALS:
    void settingsRequested(const QUuid& elementId);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void redraw();

    QPointer<ConnectionInfo> info_;
    QUuid elementId_;
    QUuid runningId_;
    Family family_;
    bool shown_ = false;
    ConnectionStatusPill* pill_;
    QLabel* icon_;
    QLabel* camera_;
    QLabel* name_;
};

} // namespace kestrin
