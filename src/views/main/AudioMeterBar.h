#pragma once

#include "models/capture/AudioPreview.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace kestrin {

// The live level of one audio channel: a faint rounded track, a bar on a
// 50 dB scale coloured green to yellow to red along the scale, and the held
// peak as a thin line. It samples the preview's level store on a shared
// 30 Hz tick; the store's lock is held only to copy one entry. Main thread.
class AudioMeterBar : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<double()>; // media-clock seconds

    AudioMeterBar(AudioPreviewChannel* channel, Qt::Orientation axis, std::optional<double> cornerRadius,
                  bool showsPeakHold, QWidget* parent = nullptr);

    // Reads the host media clock unless a test gives its own.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // One entry copied from the store as it reads at media-clock time now;
    // minus infinity when there is none.
    static AudioLevelsStore::Channel snapshot(const AudioPreviewChannel* channel, double now);
    // The share of the scale a level fills; none for a level that is not finite.
    static std::optional<double> fraction(float level);
    static void draw(QPainter& painter, const QSizeF& size, const AudioLevelsStore::Channel& levels,
                     Qt::Orientation axis, std::optional<double> cornerRadius, bool showsPeakHold, bool enabled,
                     double now);

    static constexpr double scaleFloor = -50;
    static constexpr double scaleRange = 50;
    static constexpr double disabledOpacity = 0.4;
    static constexpr double peakLineThickness = 2;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AudioPreviewChannel> channel_;
    Qt::Orientation axis_;
    std::optional<double> cornerRadius_;
    bool showsPeakHold_;
    Clock clock_;
};

} // namespace kestrin
