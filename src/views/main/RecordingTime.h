#pragma once

#include <QLabel>
#include <QPointer>

namespace kestrin {

class RecordingModel;

// The elapsed time of the running recording, as the recording model's timer
// text gives it. Main thread.
class RecordingTime : public QLabel {
    Q_OBJECT
public:
    enum class Style { overlay, toolbar, preview };

    RecordingTime(RecordingModel* recordingModel, Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    // Red while a recording runs.
    bool showsRunningTime() const { return running_; }

private:
    void refresh();

    QPointer<RecordingModel> recordingModel_;
    Style style_;
    bool running_ = false;
};

} // namespace kestrin
