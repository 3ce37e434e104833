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
class Motion;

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
    // The dimming over the meters: 0.5 in edit mode, 0 otherwise, as shown now.
    double overlayOpacity() const;
    // The editor and the divider over it; they stay while they move out.
    AudioChannelEditor* editor() const { return editor_; }
    QFrame* divider() const { return divider_; }
    // The box they move in and out of through its top edge, and its motions:
    // 1 in, 0 out; the dimming's opacity.
    QWidget* slideBox() const { return clip_; }
    QWidget* slideContent() const { return content_; }
    Motion* slideMotion() const { return slide_; }
    Motion* overlayMotion() const { return overlayMotion_; }
    void redrawNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void followModifiers();
    void placeSlide();

    AudioChannelEditor::Context context_;
    FormRow* row_;
    QWidget* pickerHolder_;
    QButtonGroup* mode_;
    QWidget* metersHolder_;
    AudioMeters* meters_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* clip_;
    QWidget* content_;
    QVBoxLayout* below_;
    Motion* slide_;
    Motion* overlayMotion_;
    std::optional<AudioChannelDisplayMode> shownMode_;
    bool showsEditor_ = false;
    QFrame* divider_ = nullptr;
    AudioChannelEditor* editor_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};

} // namespace kestrin
