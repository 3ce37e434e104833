#pragma once

#include "views/forms/FormRow.h"

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace kestrin {

class DeviceSettings;
enum class HorizontalSizeClass;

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
    // A compact width puts the field alone on the labelled row, filling it,
    // and the slider with the reset button on a row under it; otherwise the
    // slider, the reset button and a narrow field share the labelled row.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);

private:
    void refresh();
    void commitField();
    void arrange(bool compact);

    DeviceSettings& settings_;
    QSlider* slider_;
    QToolButton* reset_;
    QLineEdit* field_;
    QLabel* advisory_;
    QLabel* minimum_;
    QLabel* maximum_;
    QLabel* units_;
    QHBoxLayout* line_;
    QHBoxLayout* second_;
    QHBoxLayout* group_;
};

} // namespace kestrin
