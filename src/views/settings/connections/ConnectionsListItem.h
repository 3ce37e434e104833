#pragma once

#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kestrin {

class ConnectionInfo;

// The status capsule of a list row: one bar in the colour of the status, or
// two stacked bars when a second link reports something else.
class ConnectionStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionStatusBar(QWidget* parent = nullptr);

    void setStatuses(const ConnectionStatus& status, const std::optional<ConnectionStatus>& controlStatus);
    // The upper bar's colour, and the lower one's when it is drawn.
    QColor upperColor() const { return upper_; }
    std::optional<QColor> lowerColor() const { return lower_; }

    QSize sizeHint() const override { return {4, 30}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor upper_;
    std::optional<QColor> lower_;
};

// One row of the connections list: the status capsule, the kind's icon while
// the connection still exists, and the name as plain text on one line. It
// follows the status record and stores nothing of its own. Main thread.
class ConnectionsListItem : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionsListItem(ConnectionInfo& info, QWidget* parent = nullptr);

    ConnectionStatusBar* statusBar() const { return bar_; }
    QLabel* iconLabel() const { return icon_; }
    QLabel* nameLabel() const { return name_; }
    // The full name shown (the label may elide it).
    QString name() const { return fullName_; }
    // The kind whose icon is shown; none once the connection is gone.
    std::optional<ConnectionKind> shownKind() const { return shownKind_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showName();

    QPointer<ConnectionInfo> info_;
    ConnectionStatusBar* bar_;
    QLabel* icon_;
    QLabel* name_;
    QString fullName_;
    std::optional<ConnectionKind> shownKind_;
};

// The note under a connection's form for the few kinds that carry one; hidden,
// and taking no room, for the others.
class ConnectionSmallprintInfo : public QLabel {
    Q_OBJECT
public:
    explicit ConnectionSmallprintInfo(ConnectionKind kind, QWidget* parent = nullptr);
};

} // namespace kestrin
