#pragma once

#include "models/network/ActionsConnectionKind.h"
#include "models/network/ActionsKind.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kestrin {

class ConnectionInfo;
class ConnectionStatusBar;
class FormSection;

// The row of one actions source in the actions list: a status bar, the
// source's kind picture and its name on one line. Follows the status, the
// name and whether the source is still there. Main thread.
class ActionsListItem : public QWidget {
    Q_OBJECT
public:
    explicit ActionsListItem(ConnectionInfo& info, QWidget* parent = nullptr);

    ConnectionStatusBar* statusBar() const { return bar_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* icon() const { return icon_; }
    // The colour the status bar is filled with now.
    QColor barColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showName();

    QPointer<ConnectionInfo> info_;
    ConnectionStatusBar* bar_;
    QLabel* icon_;
    QLabel* name_;
};

// The picture of an actions kind, 40 by 20 points.
QPixmap actionsKindImage(ActionsKind kind, const QColor& tint);
QPixmap actionsConnectionKindImage(ActionsConnectionKind kind, const QColor& tint);

// The three fixed rows of the actions list, OSC, MIDI and timecode, each
// carrying its kind as Qt::UserRole + 1.
namespace ActionsListSharedItems {
inline constexpr int kindRole = Qt::UserRole + 1;
void addTo(QListWidget& list);
} // namespace ActionsListSharedItems

// The head of an actions source's editor: its status with the detail (or
// "no errors") and its name, edited in place. Main thread.
class ActionsConnectionEditorInfo {
public:
    // Adds the two rows to the section.
    ActionsConnectionEditorInfo(ConnectionInfo& info, FormSection& section);

    AdaptiveLabeledContent* statusRow() const { return statusRow_; }
    QLabel* statusTitle() const { return title_; }
    QLabel* statusDetail() const { return detail_; }
    QLineEdit* nameField() const { return name_; }

private:
    void refresh();

    QPointer<ConnectionInfo> info_;
    AdaptiveLabeledContent* statusRow_;
    QLabel* title_;
    QLabel* detail_;
    QLineEdit* name_;
};

} // namespace kestrin
