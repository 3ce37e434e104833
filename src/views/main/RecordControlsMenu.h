#pragma once

#include "views/main/RecordButton.h"
#include "views/main/RecordControls.h"

#include <QAction>
#include <QPointer>

namespace kestrin {

class RecordingModel;

// The recording commands of the menu bar: the record button's menu styles
// (toggle, start, stop), with their shortcuts and enabling, as actions a
// menu takes. Main thread.
class RecordMenuAction : public QAction {
    Q_OBJECT
public:
    // style: menuToggle, menuStart or menuStop.
    RecordMenuAction(RecordingModel* recordingModel, RecordButton::Style style, QObject* parent = nullptr);

    RecordButton::Style style() const { return style_; }

private:
    void refresh();
    void press();

    QPointer<RecordingModel> recordingModel_;
    RecordButton::Style style_;
};

// The snapshot command of the menu bar (command + p). Main thread.
class SnapshotMenuAction : public QAction {
    Q_OBJECT
public:
    explicit SnapshotMenuAction(TakeSnapshot takeSnapshot, QObject* parent = nullptr);
};

// The icon of a symbol, drawn for menus.
QIcon recordControlsIcon(AppSymbol symbol);

} // namespace kestrin
