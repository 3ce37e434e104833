#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QWidget;

namespace kestrin {

// The keys of a capture section in edit mode: Return presses its edit
// (Apply) button and Escape cancels, wherever the focus is in its window. A
// key that no control on the way took ends at the window; a number field
// takes its number on Return first and lets the key go on. Main thread.
class SectionEditKeys : public QObject {
    Q_OBJECT
public:
    SectionEditKeys(QWidget& section, std::function<bool()> editing, QPushButton& apply, QPushButton& cancelButton,
                    std::function<void()> cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& section_;
    std::function<bool()> editing_;
    QPushButton& apply_;
    QPushButton& cancelButton_;
    std::function<void()> cancel_;
    // The window whose unclaimed Return and Escape the section takes.
    QPointer<QWidget> window_;
};

} // namespace kestrin
