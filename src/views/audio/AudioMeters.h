#pragma once

#include "models/capture/AudioPreview.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace kestrin {

class AudioMeterBar;
class DeviceSettings;
class SceneViewModel;
namespace AudioChannels {
class RedrawScheduler;
}

// One cell of the meter grid: a vertical bar with the channel number under
// it (and the recorded track when tracks differ from channels). A click
// selects the channel in the window's selection. Main thread.
class AudioMeterCell : public QWidget {
    Q_OBJECT
public:
    AudioMeterCell(std::shared_ptr<AudioPreviewChannel> channel, double barHeight, QWidget* parent = nullptr);
    AudioPreviewChannel& channel() const { return *channel_; }
    void show(bool selected, bool showsRecordedPosition);
    bool isSelected() const { return selected_; }
    QLabel* numberLabel() const { return number_; }
    QLabel* trackLabel() const { return track_; }
    AudioMeterBar* bar() const { return bar_; }

Q_SIGNALS:
    void clicked(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<AudioPreviewChannel> channel_;
    AudioMeterBar* bar_;
    QLabel* number_;
    QLabel* track_;
    bool selected_ = false;
};

// The level meters of every channel in recording order, a grid of as many
// columns as fit. The levels never pass through here: each bar samples the
// preview's store itself; this only lays out cells when the channels, their
// order, names, states or the selection change. Main thread.
class AudioMeters : public QWidget {
    Q_OBJECT
public:
    static constexpr double height = 39;       // scaled like caption2
    static constexpr double minimumWidth = 26; // scaled like caption2
    static constexpr double cornerRadius = 4;
    static constexpr double borderWidth = 2;
    // The grid's space between columns and between rows: the style's default.
    int horizontalSpacing() const;
    int verticalSpacing() const;

    AudioMeters(SceneViewModel& scene, AudioPreview& preview, DeviceSettings* settings, QWidget* parent = nullptr);

    const std::vector<AudioMeterCell*>& cells() const { return cells_; }
    int columnCount() const { return columns_; }
    static int columnCount(double width, double minimumColumnWidth, int spacing);
    // Redraws at once instead of on the next turn of the event loop.
    void redrawNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    int cellHeight() const;

    SceneViewModel& scene_;
    QPointer<AudioPreview> preview_;
    AudioChannels::RedrawScheduler* redraw_;
    std::map<std::int64_t, AudioMeterCell*> byId_;
    const AudioPreview::ChannelList* builtFrom_ = nullptr;
    std::vector<AudioMeterCell*> cells_;
    int columns_ = 1;
};

} // namespace kestrin
