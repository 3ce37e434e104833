#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kestrin {

class Storage;

// How full the disk that receives recordings is, and the recording time left
// on it: the used and total figures, a usage bar and the model's own
// sentence; only a warning until the disk has been measured. Follows every
// publication of the storage model; holds no state of its own. Main thread.
class StorageMonitor : public QWidget {
    Q_OBJECT
public:
    explicit StorageMonitor(Storage* storage, QWidget* parent = nullptr);

    // The used fraction the bar fills, within 0 and 1 (a free count above
    // the total fills nothing).
    double fillFraction() const;
    QLabel* unavailableLabel() const { return unavailable_; }
    QLabel* usedLabel() const { return used_; }
    QWidget* usageBar() const { return bar_; }
    QLabel* recordingTimeLabel() const { return time_; }

private:
    void update();

    QPointer<Storage> storage_;
    QLabel* unavailable_;
    QWidget* details_;
    QLabel* used_;
    QWidget* bar_;
    QLabel* time_;
};

} // namespace kestrin
