#pragma once

#include "views/audio/AudioChannelEditor.h"
#include "views/forms/FormRow.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QVBoxLayout;

namespace kestrin {

class AudioMeters;

// The channels of the current input on the recording settings page: the
// editor; or, for nine channels and more, the meters with a switch between
// only viewing them and editing the channels below. It also keeps the
// selection told of the Shift and Command keys. Main thread.
class AudioChannelsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t manyChannels = 9;

    AudioChannelsSection(AudioChannelEditor::Context context, QWidget* parent = nullptr);

    FormRow* titleRow() const { return row_; }
    QButtonGroup* modePicker() const { return mode_; }
    AudioMeters* meters() const { return meters_; }
    // The dimming over the meters: 0.5 in edit mode, 0 otherwise.
    double overlayOpacity() const;
    AudioChannelEditor* editor() const { return editor_; }
    QFrame* divider() const { return divider_; }
    void redrawNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void followModifiers();

    AudioChannelEditor::Context context_;
    FormRow* row_;
    QWidget* pickerHolder_;
    QButtonGroup* mode_;
    QWidget* metersHolder_;
    AudioMeters* meters_ = nullptr;
    QWidget* overlay_ = nullptr;
    QVBoxLayout* below_;
    QFrame* divider_ = nullptr;
    AudioChannelEditor* editor_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};

// The per-computer audio offset: a slider, a reset button and a number field
// from -3 to 3 seconds, with the sentence that explains the value. Main thread.
class AudioDelayCorrection : public FormRow {
    Q_OBJECT
public:
    static constexpr double range = 3;

    explicit AudioDelayCorrection(DeviceSettings& settings, QWidget* parent = nullptr);

    class QSlider* slider() const { return slider_; }
    class QLineEdit* field() const { return field_; }
    class QToolButton* resetButton() const { return reset_; }
    class QLabel* advisory() const { return advisory_; }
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
