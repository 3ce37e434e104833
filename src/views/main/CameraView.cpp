#include "views/main/CameraView.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/CameraPreview.h"
#include "views/main/RecordControls.h"
#include "views/main/ResolutionContainer.h"
#include "views/common/StyleMetrics.h"
#include "views/common/TextStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace kestrin {

CameraView::CameraView(CameraPreview* preview, QWidget* parent) : QWidget(parent), preview_(preview) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (preview_) connect(preview_, &CameraPreview::imageChanged, this, &CameraView::scheduleRepaint);
}

void CameraView::setMode(CompositionViewMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    update();
}

void CameraView::setCompositionResolution(std::optional<Resolution> resolution) {
    if (resolution == compositionResolution_) return;
    compositionResolution_ = resolution;
    update();
}

bool CameraView::showsNoFramesScreen() const { return !preview_ || !preview_->image(); }

int CameraView::frameIntervalMs() const {
    const QScreen* s = screen();
    const qreal rate = s ? s->refreshRate() : 60.0;
    return rate > 1 ? static_cast<int>(std::floor(1000.0 / rate)) : 16;
}

void CameraView::scheduleRepaint() {
    // One paint per display refresh: a frame that arrives sooner waits for
    // the timer, and the frames after it in the same interval join it.
    if (repaintTimer_.isActive()) return;
    const int interval = frameIntervalMs();
    const qint64 elapsed = sinceLastPaint_.isValid() ? sinceLastPaint_.elapsed() : interval;
    if (elapsed >= interval) {
        update();
    } else {
        repaintTimer_.start(static_cast<int>(interval - elapsed));
    }
}

void CameraView::render(QPainter& painter, const QSize& size) const {
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    const QImage* image = preview_ && preview_->image() ? &*preview_->image() : nullptr;
    if (image && !image->isNull()) {
        const QRectF target = ResolutionContainer::frame(bounds, Resolution(image->width(), image->height()), mode_);
        // Black only beside the picture, which covers the rest.
        const QRegion bars = QRegion(bounds.toAlignedRect()).subtracted(QRegion(target.toAlignedRect()));
        for (const QRect& bar : bars) painter.fillRect(bar, Qt::black);
        // Scaling is the paint's whole cost. Shrinking keeps the bilinear
        // filter, so that burnt-in text stays legible; enlarging, where the
        // filter costs several times more at 1080p and adds no detail, does not.
        const bool enlarging = target.width() > image->width() + 0.5;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !enlarging);
        painter.drawImage(target, *image);
        return;
    }
    // No picture yet: the camera image and the text on black at the
    // composition's aspect ratio.
    painter.fillRect(bounds, palette().color(QPalette::Window));
    const NoFramesScreen screen = noFramesScreen(size);
    ResolutionContainer::paintBackground(painter, screen.frame, false);
    QColor faint(Qt::white);
    faint.setAlphaF(0.5);
    RecordControls::drawSymbol(painter, AppSymbol::recordingSnapshot, screen.camera, faint);
    painter.setFont(screen.font);
    painter.setPen(faint);
    painter.drawText(screen.text, Qt::AlignHCenter | Qt::TextWordWrap, localized("CAMERA_VIEW_NO_FRAMES_INFO"));
}

CameraView::NoFramesScreen CameraView::noFramesScreen(const QSize& size) const {
    NoFramesScreen screen;
    screen.frame = ResolutionContainer::frame(QRectF(QPointF(0, 0), QSizeF(size)), compositionResolution_, mode_);
    screen.font = TextStyle::font(TextStyle::Style::title2, font());
    // The background's content stands in from its edges by the default inset.
    const QMargins margins = StyleMetrics::margins(*this);
    const QRectF inner = screen.frame.marginsRemoved(QMarginsF(margins));
    const qreal cameraWidth = 60;
    const qreal cameraHeight = 45;
    const qreal gap = StyleMetrics::spacing(*this, Qt::Vertical);
    const qreal textWidth = std::max<qreal>(inner.width(), 40);
    const QRectF textBounds = QFontMetricsF(screen.font).boundingRect(
        QRectF(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, localized("CAMERA_VIEW_NO_FRAMES_INFO"));
    const qreal top = inner.center().y() - (cameraHeight + gap + textBounds.height()) / 2;
    screen.camera = QRectF(inner.center().x() - cameraWidth / 2, top, cameraWidth, cameraHeight);
    screen.text = QRectF(inner.center().x() - textWidth / 2, top + cameraHeight + gap, textWidth, textBounds.height());
    return screen;
}

void CameraView::paintEvent(QPaintEvent*) {
    sinceLastPaint_.start();
    QPainter painter(this);
    render(painter, size());
}

} // namespace kestrin
