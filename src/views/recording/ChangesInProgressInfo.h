#pragma once

#include <QLabel>

#include <functional>

class QVariantAnimation;

namespace kestrin {

class RecordingViewModel;

// A capture section's note that its changes are under way: it comes and
// goes with its flag as the view model published the change, fading in and
// out with the published animation (at once for a change published without
// one). Main thread.
class ChangesInProgressInfo : public QLabel {
    Q_OBJECT
public:
    // shown: whether the section's changes are under way now.
    ChangesInProgressInfo(RecordingViewModel& view, std::function<bool()> shown, QWidget* parent = nullptr);

    // Follows the flag; connected to its change signal by the section.
    void follow();

private:
    void setOpacity(double opacity);

    RecordingViewModel& view_;
    std::function<bool()> shown_;
    double opacity_ = 0;
    QVariantAnimation* fade_;
};

} // namespace kestrin
