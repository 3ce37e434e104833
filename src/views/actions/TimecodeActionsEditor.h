#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class CaptionedRow;
class ConnectionBase;
class FormSection;
class PortableSettings;
class StepperRow;
class SwitchButton;

// The row of one timecode range: its label, start and end, and a delete
// button. The start and end commit when their field loses the focus or on
// Return; the end shows red unless the committed start lies before the
// committed end. Main thread.
class TimecodeActionsEditorRange : public QWidget {
    Q_OBJECT
public:
    TimecodeActionsEditorRange(PortableSettings& document, const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return id_; }
    QLineEdit* labelField() const { return label_; }
    QLineEdit* startField() const { return start_; }
    QLineEdit* endField() const { return end_; }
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
    QToolButton* delete_;
    bool endInvalid_ = false;
};

// The timecode actions: whether they run, the start delay, what happens when
// timecode stops and the stop delay, the ranges, and a switch per connection
// and actions source that can carry timecode, deciding whether its timecode
// feeds the actions. Follows the document. Main thread.
class TimecodeActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit TimecodeActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    SwitchButton* enabledToggle() const { return enabled_; }
    StepperRow* startDelayRow() const { return startDelay_; }
    CaptionedRow* stopRow() const { return stopRow_; }
    QComboBox* stopPicker() const { return stop_; }
    StepperRow* stopDelayRow() const { return stopDelay_; }
    QPushButton* addRangeButton() const { return addRange_; }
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
    void rebuildSources();

    PortableSettings& document_;
    SwitchButton* enabled_;
    StepperRow* startDelay_;
    CaptionedRow* stopRow_;
    QComboBox* stop_;
    StepperRow* stopDelay_;
    QPushButton* addRange_;
    QVBoxLayout* rangesLayout_;
    QLabel* rangesNone_;
    std::vector<TimecodeActionsEditorRange*> ranges_;
    std::vector<QUuid> shownRangeIds_;
    FormSection* connections_;
    FormSection* sources_;
    QLabel* connectionsNone_ = nullptr;
    QLabel* sourcesNone_ = nullptr;
    std::vector<SwitchButton*> connectionSwitches_;
    std::vector<SwitchButton*> sourceSwitches_;
};

} // namespace kestrin
