#include "views/main/CameraViewContainer.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "views/ViewsTexts.h"
#include "views/main/CameraView.h"
#include "views/main/RecordControls.h"
#include "views/main/ResolutionContainer.h"
#include "views/main/ScalingDotsIndicatorView.h"
#include "views/common/StyleMetrics.h"
#include "views/common/TextStyle.h"

#include <QPainter>

namespace kestrin {

namespace {
constexpr int loadingWidth = 80;
constexpr int loadingHeight = 60;
} // namespace

CameraViewContainer::Choice CameraViewContainer::choose(CompositionViewMode mode, CameraPreview::Status status,
                                                         const std::optional<Resolution>& compositionResolution,
                                                         const std::optional<Resolution>& captureResolution) {
    if (mode == CompositionViewMode::edit) {
        if (compositionResolution) return {Content::editLayout, true, compositionResolution};
        return {Content::noComposition, true, std::nullopt};
    }
    switch (status) {
    case CameraPreview::Status::stopped: return {Content::loading, false, std::nullopt};
    case CameraPreview::Status::sourceLost: return {Content::sourceLost, false, std::nullopt};
    case CameraPreview::Status::started: break;
    }
    if (!compositionResolution) return {Content::noComposition, true, std::nullopt};
    // Only the integer dimensions count.
    if (captureResolution && captureResolution->dimensions() == compositionResolution->dimensions()) {
        return {Content::camera, std::nullopt, std::nullopt};
    }
    return {Content::resolutionWarning, true, compositionResolution};
}

CameraViewContainer::CameraViewContainer(CameraPreview* preview, QWidget* parent)
    : QWidget(parent), preview_(preview), cameraView_(new CameraView(preview, this)),
      loading_(new ScalingDotsIndicatorView(10, this)) {
    // 80 x 60 as the dots' frame; the label may stand out of it sideways.
    loading_->setFixedSize(std::max(loadingWidth, loading_->labelWidth()), loadingHeight);
    if (preview_) connect(preview_, &CameraPreview::statusChanged, this, &CameraViewContainer::refresh);
    refresh();
}

void CameraViewContainer::setMode(CompositionViewMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    cameraView_->setMode(mode);
    refresh();
}

void CameraViewContainer::setComposition(Composition* composition) {
    if (composition == composition_) return;
    disconnect(compositionConnection_);
    composition_ = composition;
    if (composition_) {
        compositionConnection_ =
            connect(composition_, &Composition::resolutionChanged, this, &CameraViewContainer::refresh);
        // A composition deleted under the container counts as none.
        connect(composition_, &QObject::destroyed, this, &CameraViewContainer::refresh, Qt::UniqueConnection);
    }
    refresh();
}

void CameraViewContainer::setActiveVideoCaptureResolution(std::optional<Resolution> resolution) {
    if (resolution == captureResolution_) return;
    captureResolution_ = resolution;
    refresh();
}

std::optional<Resolution> CameraViewContainer::compositionResolution() const {
    if (!composition_) return std::nullopt;
    return composition_->resolution();
}

CameraViewContainer::Choice CameraViewContainer::choice() const {
    return choose(mode_, preview_ ? preview_->status() : CameraPreview::Status::stopped, compositionResolution(),
                  captureResolution_);
}

QStringList CameraViewContainer::stateTexts() const {
    const auto c = choice();
    switch (c.content) {
    case Content::editLayout:
        return {Texts::cameraViewEditCompositionLayoutInfo(ResolutionContainer::resolutionText(*c.resolution)).resolved()};
    case Content::noComposition:
        return {localized("CAMERA_VIEW_NO_COMPOSITION_HEADING"), localized("CAMERA_VIEW_NO_COMPOSITION_INFO")};
    case Content::sourceLost: return {localized("CAMERA_VIEW_VIDEO_SOURCE_LOST_WARNING")};
    case Content::resolutionWarning: {
        const QString capture =
            captureResolution_ ? ResolutionContainer::resolutionText(*captureResolution_) : QStringLiteral("unknown");
        return {Texts::cameraViewInvalidCompositionWarning(ResolutionContainer::resolutionText(*c.resolution), capture)
                    .resolved(),
                localized("CAMERA_VIEW_INVALID_COMPOSITION_WARNING_CONTINUED")};
    }
    case Content::loading:
    case Content::camera: return {};
    }
    return {};
}

QString CameraViewContainer::navigationTitle() const { return navigationTitle_; }

void CameraViewContainer::refresh() {
    const auto c = choice();
    cameraView_->setCompositionResolution(compositionResolution());
    cameraView_->setVisible(c.content == Content::camera);
    loading_->setVisible(c.content == Content::loading);
    const QString title =
        c.content == Content::editLayout ? localized("CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_NAVIGATION_TITLE") : QString();
    if (title != navigationTitle_) {
        navigationTitle_ = title;
        Q_EMIT navigationTitleChanged(title);
    }
    QResizeEvent* none = nullptr;
    resizeEvent(none);
    update();
}

void CameraViewContainer::resizeEvent(QResizeEvent*) {
    cameraView_->setGeometry(rect());
    loading_->move((width() - loading_->width()) / 2, (height() - loadingHeight) / 2);
}

CameraViewContainer::StateScreen CameraViewContainer::stateScreen() const {
    StateScreen screen;
    const auto c = choice();
    const QStringList texts = stateTexts();
    const QFont body = font();
    const QFont headline = TextStyle::font(TextStyle::Style::headline, body);
    const QFont subheadline = TextStyle::font(TextStyle::Style::subheadline, body);
    const QFont title2 = TextStyle::font(TextStyle::Style::title2, body);
    std::vector<std::pair<QString, QFont>> lines;
    switch (c.content) {
    case Content::editLayout: lines = {{texts.value(0), headline}}; break;
    case Content::noComposition:
    case Content::resolutionWarning: lines = {{texts.value(0), headline}, {texts.value(1), subheadline}}; break;
    case Content::sourceLost:
        lines = {{texts.value(0), title2}};
        screen.opacity = 0.5;
        screen.symbol = QRectF();
        break;
    case Content::loading:
    case Content::camera: return {};
    }
    const QRectF bounds(rect());
    const QRectF frame = ResolutionContainer::frame(bounds, c.resolution, mode_);
    // The background's content stands in from its edges; the no-composition
    // column keeps an inset of its own inside that. A filled frame may reach
    // past the view: the texts stay in the visible part.
    const QMargins margins = StyleMetrics::margins(*this);
    QRectF inner = frame.intersected(bounds).marginsRemoved(QMarginsF(margins));
    if (c.content == Content::noComposition) inner = inner.marginsRemoved(QMarginsF(margins));
    const qreal width = std::max<qreal>(inner.width(), 20);
    const qreal gap = StyleMetrics::spacing(*this, Qt::Vertical);
    // exclamationmark.triangle.fill at the system font's size of 32.
    const qreal symbolSide = 32;
    qreal total = screen.symbol ? symbolSide + gap : 0;
    std::vector<QRectF> boxes;
    for (const auto& [text, lineFont] : lines) {
        const QRectF box = QFontMetricsF(lineFont).boundingRect(QRectF(0, 0, width, 100000),
                                                                Qt::AlignHCenter | Qt::TextWordWrap, text);
        boxes.push_back(box);
        total += box.height() + gap;
    }
    total -= gap;
    qreal y = inner.center().y() - total / 2;
    if (screen.symbol) {
        screen.symbol = QRectF(inner.center().x() - symbolSide / 2, y, symbolSide, symbolSide * 0.9);
        y += symbolSide + gap;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        screen.lines.push_back({lines[i].first, lines[i].second, QRectF(inner.left(), y, width, boxes[i].height())});
        y += boxes[i].height() + gap;
    }
    return screen;
}

void CameraViewContainer::paintEvent(QPaintEvent*) {
    const auto c = choice();
    if (c.content == Content::camera) return; // the camera view covers it
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = ResolutionContainer::frame(QRectF(rect()), c.resolution, mode_);
    ResolutionContainer::paintBackground(painter, frame, c.gradientBackground.value_or(false));
    const StateScreen screen = stateScreen();
    QColor colour(Qt::white);
    colour.setAlphaF(screen.opacity);
    if (screen.symbol) {
        // exclamationmark.triangle.fill
        const QRectF s = *screen.symbol;
        QPolygonF triangle({QPointF(s.center().x(), s.top()), s.bottomRight(), s.bottomLeft()});
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(triangle);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(QPointF(s.center().x(), s.top() + s.height() * 0.35),
                         QPointF(s.center().x(), s.top() + s.height() * 0.7));
        painter.drawPoint(QPointF(s.center().x(), s.top() + s.height() * 0.84));
    }
    painter.setPen(colour);
    for (const auto& line : screen.lines) {
        painter.setFont(line.font);
        painter.drawText(line.box, Qt::AlignHCenter | Qt::TextWordWrap, line.text);
    }
}

} // namespace kestrin
