#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

// A section of the main-window sidebar: a header (an optional disclosure
// arrow, an icon and a title) over its content. A collapsible section keeps
// no state: the expansion is set from outside, and a click on the header
// only asks for the other state.
class MainSidebarSection : public QWidget {
    Q_OBJECT
public:
    MainSidebarSection(const QString& title, QWidget* icon, bool collapsible, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Replaces the content; the section owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    QToolButton* disclosureButton() const { return disclosure_; }

Q_SIGNALS:
    void expansionRequested(bool expanded);

private:
    bool collapsible_;
    bool expanded_ = true;
    QToolButton* disclosure_ = nullptr;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};

} // namespace kestrin
