#pragma once

#include "models/capture/AudioPreview.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace kestrin {

class AudioMeterBar;

enum class HorizontalEdge { leading, trailing };

// The card of one audio channel: number, name, timecode badge, drag handle,
// level bar, record box, volume slider with its value and reset. An edit on
// it applies to the linked channels too (the rest of a multi-selection).
// Everything it shows it reads from the shared channel objects; everything it
// changes goes through them. Main thread.
class AudioChannelEditorTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double width = 165;
        bool isSelected = false;
        std::vector<std::shared_ptr<AudioPreviewChannel>> linked;
        bool showsRecordedPosition = false;
        bool canChangeChannels = true;
        bool canEditChannels = true;
        bool canRearrangeChannels = true;
        std::function<void(Qt::KeyboardModifiers)> select;
        // The handle was pressed and moved: the editor starts the drag.
        std::function<void()> dragStarted;
    };
    static constexpr double meterHeight = 6;
    static inline const QMargins handleGrabInsets{2, 4, 8, 4}; // leading, top, trailing, bottom

    AudioChannelEditorTile(std::shared_ptr<AudioPreviewChannel> channel, Options options, QWidget* parent = nullptr);

    AudioPreviewChannel& channel() const { return *channel_; }
    const Options& options() const { return options_; }
    void setOptions(Options options);

    // The slider target t as the channel's slider value: 3 - t, t held to 0...3.
    static double sliderValue(double target);
    // The slider's steps (one hundredth) as a volume and back.
    static double volumeOfPosition(int position) { return position / 100.0; }
    static int positionOfVolume(double volume);

    // The operator's edits, also reached by the controls.
    void editVolume(double volume);
    void beginVolumeDrag();
    void endVolumeDrag();
    void setEnabledForRecording(bool enabled);
    void resetVolume();

    QLabel* numberLabel() const { return number_; }
    QLineEdit* nameField() const { return name_; }
    QLabel* timecodeBadge() const { return badge_; }
    QLabel* dragHandle() const { return handle_; }
    QCheckBox* enabledBox() const { return enabled_; }
    QSlider* volumeSlider() const { return slider_; }
    QLabel* volumeText() const { return volumeText_; }
    QToolButton* resetButton() const { return reset_; }
    // The border colour's role as drawn: accent, secondary, faint secondary.
    QColor borderColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<AudioPreviewChannel*> affected() const;
    void refresh();

    std::shared_ptr<AudioPreviewChannel> channel_;
    Options options_;
    std::map<std::int64_t, float> volumesAtDragStart_;
    QLabel* number_;
    QLineEdit* name_;
    QLabel* badge_;
    QLabel* handle_;
    AudioMeterBar* meter_;
    QCheckBox* enabled_;
    QSlider* slider_;
    QLabel* volumeText_;
    QToolButton* reset_;
    QPoint handlePressedAt_;
    bool handlePressed_ = false;
};

// The empty card laid over a tile that is moving or gives way to a drop gap:
// the tile's place in the recording order, or the move symbol. Main thread.
class AudioChannelTileBackground : public QWidget {
    Q_OBJECT
public:
    AudioChannelTileBackground(HorizontalEdge edge, double width, double inset, QString position, bool isMoving,
                               QWidget* parent = nullptr);
    void set(HorizontalEdge edge, double width, double inset, QString position, bool isMoving);
    // The card's rectangle in a space of the given size.
    QRectF cardRect(const QSizeF& space) const;
    const QString& position() const { return position_; }
    bool isMoving() const { return isMoving_; }
    // The position as shown on the card.
    QLabel* positionLabel() const { return positionLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    HorizontalEdge edge_;
    double width_;
    double inset_;
    QString position_;
    bool isMoving_;
    QLabel* positionLabel_;
};

} // namespace kestrin
