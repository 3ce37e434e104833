#pragma once

#include "models/actions/OSCActionsProcessor.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractScrollArea;
class QGridLayout;
class QPushButton;
class QScrollArea;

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

// One section of the reference: its title and header row over its rows.
// The title stays at the top of the scroll view it is shown in while the
// rest of the section, the header row included, scrolls under it. Main
// thread.
class OSCActionsInfoSection : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsInfoSection(QWidget* parent = nullptr);
    QGridLayout* grid() const { return grid_; }
    // The scroll view whose top edge the title keeps to; none keeps it in place.
    void setScrollArea(QAbstractScrollArea* area);
    // Places the title where that top edge cuts the section, within the section.
    void pin();

private:
    QGridLayout* grid_;
    QPointer<QAbstractScrollArea> area_;
    // How far the title is moved down from where the grid put it.
    int shift_ = 0;
};

// The reference of every OSC method the processor accepts, in its four
// sections, each address under the root the current actions id gives; read
// from the processor's own command table. Its first three columns keep
// their widths; where the room is narrower than the table, the table
// scrolls sideways rather than cutting a column. Follows the actions
// settings. Main thread.
class OSCActionsInfo : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsInfo(PortableSettings& document, QWidget* parent = nullptr);

    // The cell texts of the reference rows, section by section (no headers).
    std::vector<std::vector<QString>> rowTexts() const { return rowTexts_; }
    std::vector<OSCActionsInfoSection*> sections() const { return sections_; }
    // The sideways scroll view the table sits in.
    QScrollArea* table() const { return table_; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followScrolling();
    void pinHeaders();
    void fitHeight();

    PortableSettings& document_;
    QScrollArea* table_;
    QWidget* content_;
    std::vector<OSCActionsInfoSection*> sections_;
    std::vector<std::vector<QString>> rowTexts_;
    std::optional<std::optional<std::int64_t>> shownId_;
    QPointer<QAbstractScrollArea> followed_;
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
    FormSection* infoSection_;
    OSCActionsInfo* info_;
    FormSection* linkSection_;
    QPushButton* link_;
};

} // namespace kestrin
