#include "views/main/AudioMeterBar.h"

#include "models/recording/MovieWriter.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// One tick for all bars: at most 30 redraws a second, never paused.
QTimer& sharedTick() {
    static QTimer* tick = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(1000 / 30);
        timer->start();
        return timer;
    }();
    return *tick;
}

// Made once and shared by all bars.
const QColor& trackColor() {
    static const QColor colour = [] {
        // The secondary colour, itself translucent, at 0.15 of its opacity.
        QColor c = QGuiApplication::palette().color(QPalette::PlaceholderText);
        c.setAlphaF(c.alphaF() * 0.15f);
        return c;
    }();
    return colour;
}

QGradientStops barStops() {
    static const QGradientStops stops = {{0.0, QColor(0x34, 0xc7, 0x59)},
                                         {0.7, QColor(0x34, 0xc7, 0x59)},
                                         {0.85, QColor(0xff, 0xcc, 0x00)},
                                         {1.0, QColor(0xff, 0x3b, 0x30)}};
    return stops;
}

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

AudioMeterBar::AudioMeterBar(AudioPreviewChannel* channel, Qt::Orientation axis, std::optional<double> cornerRadius,
                             bool showsPeakHold, QWidget* parent)
    : QWidget(parent), channel_(channel), axis_(axis), cornerRadius_(cornerRadius), showsPeakHold_(showsPeakHold),
      clock_([] { return hostClockNow().seconds(); }) {
    connect(&sharedTick(), &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize AudioMeterBar::sizeHint() const { return axis_ == Qt::Horizontal ? QSize(120, 6) : QSize(6, 120); }

AudioLevelsStore::Channel AudioMeterBar::snapshot(const AudioPreviewChannel* channel, double now) {
    constexpr float none = -std::numeric_limits<float>::infinity();
    AudioLevelsStore::Channel empty{none, none, 0};
    if (!channel || !channel->audioPreview()) return empty;
    auto& store = channel->audioPreview()->levels();
    const auto id = channel->id();
    if (id < 0 || static_cast<std::size_t>(id) >= store.count()) return empty;
    return store.channel(id, now);
}

std::optional<double> AudioMeterBar::fraction(float level) {
    if (!std::isfinite(level)) return std::nullopt;
    if (level >= 0) return 1.0;
    return (std::max<double>(level, scaleFloor) - scaleFloor) / scaleRange;
}

void AudioMeterBar::draw(QPainter& painter, const QSizeF& size, const AudioLevelsStore::Channel& levels,
                         Qt::Orientation axis, std::optional<double> cornerRadius, bool showsPeakHold, bool enabled,
                         double now) {
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0)) return;
    const bool horizontal = axis == Qt::Horizontal;
    const double r = cornerRadius ? *cornerRadius : 0.5 * (horizontal ? h : w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(rounded(QRectF(0, 0, w, h), r), trackColor());
    painter.setOpacity(enabled ? 1.0 : disabledOpacity);

    if (const auto f = fraction(levels.current); f && *f > 0) {
        QRectF bar;
        if (horizontal) {
            bar = QRectF(0, 0, std::max(2 * r, *f * w), h);
        } else {
            const double length = std::max(2 * r, *f * h);
            bar = QRectF(0, h - length, w, length);
        }
        // The gradient spans the whole track: a point's colour is its level.
        QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, w, 0) : QLinearGradient(0, h, 0, 0);
        gradient.setStops(barStops());
        painter.fillPath(rounded(bar, r), gradient);
    }

    if (showsPeakHold && std::isfinite(levels.peak) && now < levels.peakHoldUntil) {
        if (const auto f = fraction(levels.peak); f && *f > 0) {
            QColor line = QGuiApplication::palette().color(QPalette::WindowText);
            line.setAlphaF(0.8);
            painter.setRenderHint(QPainter::Antialiasing, false);
            if (horizontal) {
                const double x = std::max(std::min(*f * w, w - 1), 1.0) - 1;
                painter.fillRect(QRectF(x, 0, peakLineThickness, h), line);
            } else {
                const double y = std::max(std::min((1 - *f) * h, h - 1), 1.0) - 1;
                painter.fillRect(QRectF(0, y, w, peakLineThickness), line);
            }
        }
    }
    painter.restore();
}

void AudioMeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double now = clock_ ? clock_() : 0;
    const auto levels = snapshot(channel_, now);
    draw(painter, QSizeF(size()), levels, axis_, cornerRadius_, showsPeakHold_, channel_ && channel_->enabled(), now);
}

} // namespace kestrin
