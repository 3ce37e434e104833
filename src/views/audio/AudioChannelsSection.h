#pragma once

#include "views/audio/AudioChannelEditor.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QVBoxLayout;

namespace kestrin {

class AudioMeters;
class FormRow;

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

} // namespace kestrin
