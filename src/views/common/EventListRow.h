#pragma once

#include "foundation/AppSymbol.h"
#include "foundation/EventStore.h"

#include <QWidget>

class QLabel;

namespace kestrin {

class Motion;

// The symbol an event of that severity is shown with.
AppSymbol eventSymbol(AppEventSeverity severity);

// One event of the event list: the severity symbol, the message (two lines
// while collapsed, all of it when expanded), and the date and category. A
// click asks the list to toggle it; the context menu copies its one-line
// form. Main thread.
class EventRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedLines = 2;

    explicit EventRow(AppEvent event, QWidget* parent = nullptr);

    const AppEvent& event() const { return event_; }
    bool isExpanded() const { return expanded_; }
    // Animated: the message opens or closes to its new height with the
    // default motion; otherwise it shows at once.
    void setExpanded(bool expanded, bool animated = false);
    // The message's height on its way; at rest when the row is not moving.
    Motion* expansionMotion() const { return motion_; }
    bool isHovered() const { return hovered_; }
    // Puts the event's one line, and nothing else, on the clipboard.
    void copyToClipboard() const;

Q_SIGNALS:
    void toggleRequested(const QUuid& id);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyExpansion();
    // The message's height when collapsed, and in full at the current width.
    int collapsedHeight() const;
    int fullHeight() const;

    AppEvent event_;
    bool expanded_ = false;
    bool hovered_ = false;
    QLabel* symbol_;
    QLabel* message_;
    QWidget* details_; // date, dot and category
    Motion* motion_;
};

} // namespace kestrin
