#pragma once

#include <QStackedWidget>

class QLabel;
class QPushButton;

namespace kestrin {

// The pages an editor pushes over its form (a list of components, the
// switches of one trigger): each with a back button and its title. Popping
// deletes the page. Main thread.
class ConnectionEditorPages : public QStackedWidget {
    Q_OBJECT
public:
    explicit ConnectionEditorPages(QWidget* form, QWidget* parent = nullptr);

    // The page shows over the form until popped; the stack owns it.
    void push(const QString& title, QWidget* page);
    void pop();
    // The page on top; none while the form shows.
    QWidget* topPage() const;
    QLabel* topTitle() const;

Q_SIGNALS:
    void popped();
};

} // namespace kestrin
