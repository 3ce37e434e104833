#pragma once

#include "models/actions/OSCActionsProcessor.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;
class QPushButton;

namespace kestrin {

class ConnectionEditorPages;
class PortableSettings;
enum class HorizontalSizeClass;
class StepperRow;

// One cell of the OSC method reference: its text verbatim, a heading in the
// accent colour and bold, outlined so the cells rule the table.
class OSCActionsInfoItem : public QLabel {
    Q_OBJECT
public:
    OSCActionsInfoItem(const QString& text, bool heading, QWidget* parent = nullptr);
    bool isHeading() const { return heading_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool heading_;
};

// The reference of every OSC method the processor accepts, in its four
// sections, each address under the root the current actions id gives; read
// from the processor's own command table. Follows the actions settings.
// Main thread.
class OSCActionsInfo : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsInfo(PortableSettings& document, QWidget* parent = nullptr);

    // The cell texts of the reference rows, section by section (no headers).
    std::vector<std::vector<QString>> rowTexts() const { return rowTexts_; }
    void refresh();

private:
    PortableSettings& document_;
    QGridLayout* grid_;
    std::vector<std::vector<QString>> rowTexts_;
    std::optional<std::optional<std::int64_t>> shownId_;
};

// The OSC page of the actions: the actions id with its switch, then the
// method reference: in place, or in the compact layout behind a link that
// opens it as a page of its own. Main thread.
class OSCActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    // Compact: the reference behind its link; any other class, none included, in place.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    StepperRow* idRow() const { return idRow_; }
    // The reference in place; hidden in the compact layout.
    OSCActionsInfo* reference() const { return info_; }
    // The compact layout's link to the reference page; hidden otherwise.
    QPushButton* referenceLink() const { return link_; }
    ConnectionEditorPages* pages() const { return pages_; }

private:
    void refresh();

    PortableSettings& document_;
    ConnectionEditorPages* pages_;
    StepperRow* idRow_;
    OSCActionsInfo* info_;
    QPushButton* link_;
};

} // namespace kestrin
