#pragma once

#include "foundation/AppSymbol.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QToolButton;

namespace kestrin {

// Buttons at the end of a header line, after a flexible space: each shows its
// symbol and title where the line has room for all the titles, its symbol
// alone (the title its name, and its hover text) where it has not, so the header
// stays one line in a narrow inspector. Main thread.
class HeaderButtons : public QWidget {
    Q_OBJECT
public:
    explicit HeaderButtons(QWidget* parent = nullptr);

    QToolButton* add(const QString& title, AppSymbol symbol);
    const std::vector<QToolButton*>& buttons() const { return buttons_; }

    // With their titles; in less room, their symbols alone.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int width(int style) const;

    QHBoxLayout* line_;
    std::vector<QToolButton*> buttons_;
};

} // namespace kestrin
