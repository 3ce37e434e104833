#pragma once

#include "views/forms/FormRow.h"

class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace kestrin {

class DeviceSettings;

// The per-computer audio offset: a slider, a reset button and a number field
// from -3 to 3 seconds, with the sentence that explains the value. Main thread.
class AudioDelayCorrection : public FormRow {
    Q_OBJECT
public:
    static constexpr double range = 3;

    explicit AudioDelayCorrection(DeviceSettings& settings, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QLineEdit* field() const { return field_; }
    QToolButton* resetButton() const { return reset_; }
    QLabel* advisory() const { return advisory_; }
    // The slider's steps are milliseconds.
    static int sliderPosition(double seconds);

private:
    void refresh();
    void commitField();

    DeviceSettings& settings_;
    QSlider* slider_;
    QToolButton* reset_;
    QLineEdit* field_;
    QLabel* advisory_;
};

} // namespace kestrin
