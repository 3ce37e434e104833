#pragma once

#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class CaptionedRow;
class ConnectionBase;
class ConnectionEditorPages;
class FormSection;
class PortableSettings;
class StepperRow;
class AccentCheckBox;
class SwitchButton;
enum class HorizontalSizeClass;

// The editor of one timecode range: its label, start and end. Inline (the
// regular layout's row) the fields sit side by side with a delete button;
// as a page (the compact layout's) they are three labelled rows and there
// is no delete. The start and end commit when their field loses the focus
// or on Return; the end shows red unless the committed start lies before
// the committed end. Main thread.
class TimecodeActionsEditorRange : public QWidget {
    Q_OBJECT
public:
    enum class Layout { inlineRow, page };
    TimecodeActionsEditorRange(PortableSettings& document, const QUuid& id, QWidget* parent = nullptr,
                               Layout layout = Layout::inlineRow);

    const QUuid& id() const { return id_; }
    QLineEdit* labelField() const { return label_; }
    QLineEdit* startField() const { return start_; }
    QLineEdit* endField() const { return end_; }
    // None on a page.
    QToolButton* deleteButton() const { return delete_; }
    // Whether the end is drawn in red now.
    bool endMarkedInvalid() const { return endInvalid_; }
    void refresh();

private:
    void commit(bool start);

    PortableSettings& document_;
    QUuid id_;
    QLineEdit* label_;
    QLineEdit* start_;
    QLineEdit* end_;
    QToolButton* delete_ = nullptr;
    bool endInvalid_ = false;
};

// The compact layout's row of one range: its start, " - " and its end as
// stored, opening the range's editor page when clicked; its menu deletes
// the range (the desktop's stand-in for swiping a row away). Main thread.
class TimecodeActionsEditorRangeLink : public QPushButton {
    Q_OBJECT
public:
    TimecodeActionsEditorRangeLink(PortableSettings& document, const QUuid& id, QWidget* parent = nullptr);
    const QUuid& id() const { return id_; }
    // The row menu, as a right click opens it; the caller owns it.
    QMenu* makeMenu(QWidget* parent = nullptr);
    void refresh();

private:
    PortableSettings& document_;
    QUuid id_;
};

// The timecode actions: whether they run, the start delay, what happens when
// timecode stops and the stop delay, the ranges, and a switch per connection
// and actions source that can carry timecode, deciding whether its timecode
// feeds the actions. Follows the document. Main thread.
class TimecodeActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit TimecodeActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    // Compact: the add button is the ranges section's first row and each
    // range is a link to its editor page; any other class, none included,
    // the regular layout with the ranges inline.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    bool isCompact() const { return compact_; }
    ConnectionEditorPages* pages() const { return pages_; }
    // The compact layout's range rows, in list order; none in the regular one.
    const std::vector<TimecodeActionsEditorRangeLink*>& rangeLinks() const { return rangeLinks_; }

    AccentCheckBox* enabledToggle() const { return enabled_; }
    StepperRow* startDelayRow() const { return startDelay_; }
    CaptionedRow* stopRow() const { return stopRow_; }
    QComboBox* stopPicker() const { return stop_; }
    StepperRow* stopDelayRow() const { return stopDelay_; }
    QPushButton* addRangeButton() const { return addRange_; }
    // The regular layout's range rows; none in the compact one.
    const std::vector<TimecodeActionsEditorRange*>& ranges() const { return ranges_; }
    // The switches of the connections and sources sections, in list order.
    const std::vector<SwitchButton*>& connectionSwitches() const { return connectionSwitches_; }
    const std::vector<SwitchButton*>& sourceSwitches() const { return sourceSwitches_; }
    QLabel* rangesNoneLabel() const { return rangesNone_; }
    QLabel* connectionsNoneLabel() const { return connectionsNone_; }
    QLabel* sourcesNoneLabel() const { return sourcesNone_; }

private:
    void refresh();
    void rebuildRanges();
    void buildRangesSection();
    void rebuildSources();

    PortableSettings& document_;
    ConnectionEditorPages* pages_;
    bool compact_ = false;
    AccentCheckBox* enabled_;
    StepperRow* startDelay_;
    CaptionedRow* stopRow_;
    QComboBox* stop_;
    StepperRow* stopDelay_;
    QWidget* form_ = nullptr;
    FormSection* behaviour_ = nullptr;
    FormSection* rangesSection_ = nullptr;
    // The layout the section was built for.
    bool rangesCompact_ = false;
    QPushButton* addRange_ = nullptr;
    QLabel* rangesNone_ = nullptr;
    std::vector<TimecodeActionsEditorRange*> ranges_;
    std::vector<TimecodeActionsEditorRangeLink*> rangeLinks_;
    std::vector<QUuid> shownRangeIds_;
    FormSection* connections_;
    FormSection* sources_;
    QLabel* connectionsNone_ = nullptr;
    QLabel* sourcesNone_ = nullptr;
    std::vector<SwitchButton*> connectionSwitches_;
    std::vector<SwitchButton*> sourceSwitches_;
};

} // namespace kestrin
