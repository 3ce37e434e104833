#include "views/main/RecordButton.h"

#include "models/recording/RecordingModel.h"
#include "views/main/CommandButton.h"
#include "views/main/RecordControls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

namespace kestrin {

namespace {

constexpr int overlaySide = 60;
constexpr int overlayFontSize = 24;
constexpr int previewInset = 4;

bool isRoundStyle(RecordButton::Style style) {
    return style == RecordButton::Style::overlayToggle || style == RecordButton::Style::previewToggle;
}

} // namespace

RecordButton::RecordButton(RecordingModel* recordingModel, Style style, std::optional<RecordButtonState> state,
                           QWidget* parent)
    : QPushButton(parent), recordingModel_(recordingModel), style_(style), state_(state) {
    if (style_ == Style::windowToggle) {
        setFocusPolicy(Qt::NoFocus);
        setFlat(true);
        setFixedSize(0, 0);
        commandButton_ = new CommandButton(Qt::Key_Space, Qt::NoModifier, [this] { press(); }, this);
    } else {
        connect(this, &QPushButton::clicked, this, &RecordButton::press);
    }
    if (style_ == Style::overlayToggle) {
        QFont f = font();
        f.setPixelSize(overlayFontSize);
        setFont(f);
    }
    if (recordingModel_) {
        connect(recordingModel_, &RecordingModel::recordButtonStateChanged, this, &RecordButton::refresh);
    }
    refresh();
}

RecordButtonState RecordButton::effectiveState() const {
    if (state_) return *state_;
    return recordingModel_ ? recordingModel_->recordButtonState() : RecordButtonState::stopped;
}

void RecordButton::setState(std::optional<RecordButtonState> state) {
    if (state == state_) return;
    state_ = state;
    refresh();
}

void RecordButton::setInspectorPresented(bool presented) {
    if (presented == inspectorPresented_) return;
    inspectorPresented_ = presented;
    refresh();
}

QString RecordButton::titleText() const {
    return style_ == Style::toolbarToggle ? RecordControls::title(effectiveState()) : QString();
}

void RecordButton::refresh() {
    const auto state = effectiveState();
    bool disabled = false;
    switch (style_) {
    case Style::overlayToggle:
    case Style::toolbarToggle:
    case Style::menuToggle:
    case Style::previewToggle: disabled = RecordControls::isChanging(state); break;
    case Style::menuStart: disabled = state != RecordButtonState::stopped; break;
    case Style::menuStop: disabled = state != RecordButtonState::started; break;
    case Style::windowToggle: disabled = RecordControls::isChanging(state) || inspectorPresented_; break;
    }
    setEnabled(!disabled);
    if (commandButton_) commandButton_->setEnabled(!disabled);
    setAccessibleName(RecordControls::title(state));
    updateGeometry();
    update();
}

void RecordButton::press() {
    if (style_ == Style::windowToggle && inspectorPresented_) return;
    // Returns at once; the model's call runs as its own step of the main loop.
    QPointer<RecordingModel> model = recordingModel_;
    const Style style = style_;
    if (!model) return;
    QMetaObject::invokeMethod(
        model,
        [model, style] {
            if (!model) return;
            switch (style) {
            case Style::menuStart: RecordControls::startRecording(*model); break;
            case Style::menuStop: RecordControls::stopRecording(*model); break;
            case Style::overlayToggle:
            case Style::toolbarToggle:
            case Style::menuToggle:
            case Style::previewToggle:
            case Style::windowToggle: RecordControls::toggleRecording(*model); break;
            }
        },
        Qt::QueuedConnection);
}

QSize RecordButton::sizeHint() const {
    switch (style_) {
    case Style::windowToggle: return {0, 0};
    case Style::overlayToggle: return {overlaySide, overlaySide};
    case Style::previewToggle: {
        const int glyph = QFontMetrics(font()).height();
        return {glyph + 4 * previewInset, glyph + 4 * previewInset};
    }
    case Style::toolbarToggle:
    case Style::menuToggle:
    case Style::menuStart:
    case Style::menuStop: break;
    }
    const QFontMetrics metrics(font());
    const int glyph = metrics.height();
    const int title = std::max(toolbarTitleMinimumWidth, metrics.horizontalAdvance(titleText()));
    return {8 + glyph + 6 + title + 8, glyph + 10};
}

bool RecordButton::hitButton(const QPoint& pos) const {
    if (!isRoundStyle(style_)) return QPushButton::hitButton(pos);
    // A circular hit shape.
    const QPointF c = QRectF(rect()).center();
    const qreal r = std::min(width(), height()) / 2.0;
    const QPointF d = QPointF(pos) - c;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void RecordButton::paintEvent(QPaintEvent*) {
    if (style_ == Style::windowToggle) return;
    QPainter painter(this);
    const auto state = effectiveState();
    const qreal opacity = isEnabled() ? 1.0 : 0.4;
    if (style_ == Style::overlayToggle) {
        painter.setOpacity(opacity);
        const QRectF box(0, 0, width(), height());
        RecordControls::drawSymbol(painter, RecordControls::overlaySymbol(state), box.adjusted(12, 12, -12, -12),
                                   Qt::white);
        return;
    }
    if (style_ == Style::previewToggle) {
        painter.setOpacity(opacity);
        const QRectF box = QRectF(rect()).adjusted(2 * previewInset, 2 * previewInset, -2 * previewInset,
                                                   -2 * previewInset);
        RecordControls::drawSymbol(painter, RecordControls::overlaySymbol(state), box, palette().color(QPalette::WindowText));
        return;
    }
    // Toolbar: the platform's button panel, then symbol and title in a row.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    QWidget::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    painter.setOpacity(opacity);
    const QFontMetrics metrics(font());
    const int glyph = metrics.height();
    const QRectF symbolBox(8, (height() - glyph) / 2.0, glyph, glyph);
    RecordControls::drawSymbol(painter, RecordControls::toolbarSymbol(state), symbolBox.adjusted(1, 1, -1, -1),
                               palette().color(QPalette::ButtonText));
    const QRect titleBox(8 + glyph + 6, 0, width() - (8 + glyph + 6), height());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, titleText());
}

} // namespace kestrin
