#include "views/audio/AudioChannelEditorTile.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/CaptureTexts.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/main/AudioMeterBar.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/SelectableAccessible.h"
#include "views/common/TextStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

using namespace AudioViewStyle;

namespace {

constexpr double cornerRadius = 6;
constexpr double borderWidth = 2;

void miniFont(QWidget& widget) {
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    widget.setFont(font);
}

// Three short lines, the reorder handle.
QPixmap handleSymbol(const QColor& color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (const double y : {0.3, 0.5, 0.7}) painter.drawLine(QPointF(size * 0.15, size * y), QPointF(size * 0.85, size * y));
    return pixmap;
}

void paintCard(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = rect.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(inner, cornerRadius - borderWidth / 2, cornerRadius - borderWidth / 2);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, borderWidth));
    painter.drawPath(path);
}

} // namespace

AudioChannelEditorTile::AudioChannelEditorTile(std::shared_ptr<AudioPreviewChannel> channel, Options options,
                                               QWidget* parent)
    : QWidget(parent), channel_(std::move(channel)), options_(std::move(options)) {
    setObjectName("audioChannelTile");
    // Selectable for assistive tools before anything describes the tile.
    SelectableAccessible::setSelected(*this, options_.isSelected);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);

    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    // Digits of one width: the numbers of neighbouring tiles line up.
    number_ = new TabularDigitsLabel(this);
    number_->setObjectName("channelNumber");
    number_->setTextFormat(Qt::PlainText);
    number_->setFont(caption2(*this));
    number_->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(number_);
    name_ = new QLineEdit(this);
    name_->setObjectName("channelName");
    name_->setAccessibleName(localized("AUDIO_CHANNEL_EDITOR_NAME_LABEL"));
    miniFont(*name_);
    header->addWidget(name_, 1);
    badge_ = new QLabel(QStringLiteral("LTC"), this);
    badge_->setObjectName("timecodeBadge");
    badge_->setTextFormat(Qt::PlainText);
    QFont bold = caption2(*this);
    bold.setBold(true);
    badge_->setFont(bold);
    badge_->setContentsMargins(3, 1, 3, 1);
    badge_->setAutoFillBackground(false);
    badge_->setStyleSheet(QStringLiteral("QLabel { background: #ff9f0a; border-radius: 3px; color: black; }"));
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(badge_);
    handle_ = new QLabel(this);
    handle_->setObjectName("dragHandle");
    // The grab area reaches past the symbol by the insets; the layout takes
    // them back off, so the symbol keeps its size and place in the row.
    handle_->setContentsMargins(handleGrabInsets);
    handle_->installEventFilter(this);
    header->addSpacing(-handleGrabInsets.left());
    header->addWidget(handle_);
    header->setContentsMargins(0, 0, -handleGrabInsets.right(), 0);
    column->addLayout(header);

    meter_ = new AudioMeterBar(channel_.get(), Qt::Horizontal, meterHeight / 2, true, this);
    meter_->setFixedHeight(int(meterHeight));
    meter_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(meter_);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(4);
    enabled_ = new QCheckBox(this);
    enabled_->setObjectName("channelEnabled");
    enabled_->setAccessibleName(localized("AUDIO_PREVIEW_CHANNEL_ENABLED_LABEL"));
    controls->addWidget(enabled_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("channelVolume");
    slider_->setRange(0, 300);
    slider_->setAccessibleName(localized("AUDIO_CHANNEL_EDITOR_VOLUME_LABEL"));
    controls->addWidget(slider_, 1);
    volumeText_ = new TabularDigitsLabel(this);
    volumeText_->setObjectName("channelVolumeText");
    volumeText_->setTextFormat(Qt::PlainText);
    miniFont(*volumeText_);
    controls->addWidget(volumeText_);
    reset_ = new QToolButton(this);
    reset_->setObjectName("channelVolumeReset");
    reset_->setAutoRaise(true);
    reset_->setToolTip(localized("AUDIO_CHANNEL_EDITOR_RESET_VOLUME_BUTTON_TITLE"));
    reset_->setAccessibleName(reset_->toolTip());
    // A plain button: the symbol in the button's own text colour.
    reset_->setIcon(QIcon(ConnectionStatusStyle::symbol(
        AppSymbol::commonReset, palette().color(QPalette::Active, QPalette::ButtonText), QSize(12, 12))));
    reset_->setIconSize(QSize(12, 12));
    controls->addWidget(reset_);
    column->addLayout(controls);

    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { channel_->setName(text); });
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { setEnabledForRecording(on); });
    connect(slider_, &QSlider::sliderPressed, this, &AudioChannelEditorTile::beginVolumeDrag);
    connect(slider_, &QSlider::sliderReleased, this, &AudioChannelEditorTile::endVolumeDrag);
    // Only the operator moves the slider: refresh() sets it with signals blocked.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { editVolume(volumeOfPosition(position)); });
    connect(reset_, &QToolButton::clicked, this, &AudioChannelEditorTile::resetVolume);
    for (auto signal : {&AudioPreviewChannel::nameChanged, &AudioPreviewChannel::enabledChanged,
                        &AudioPreviewChannel::volumeChanged, &AudioPreviewChannel::usedForTimecodeChanged,
                        &AudioPreviewChannel::outputIndexChanged}) {
        connect(channel_.get(), signal, this, &AudioChannelEditorTile::refresh);
    }
    refresh();
}

void AudioChannelEditorTile::setOptions(Options options) {
    options_ = std::move(options);
    refresh();
}

double AudioChannelEditorTile::sliderValue(double target) {
    if (!(target > 0)) return 3;
    return 3 - std::min(target, 3.0);
}

int AudioChannelEditorTile::positionOfVolume(double volume) {
    return int(std::lround(std::clamp(volume, 0.0, 3.0) * 100));
}

std::vector<AudioPreviewChannel*> AudioChannelEditorTile::affected() const {
    std::vector<AudioPreviewChannel*> list{channel_.get()};
    for (const auto& other : options_.linked) {
        if (other && other.get() != channel_.get()) list.push_back(other.get());
    }
    return list;
}

void AudioChannelEditorTile::editVolume(double volume) {
    if (options_.linked.empty()) {
        channel_->setVolumeSliderValue(sliderValue(volume));
        return;
    }
    // Every target comes from the start volumes, so the linked channels keep
    // their offsets even where the clamp held one for a while.
    const auto start = [this](const AudioPreviewChannel& c) {
        const auto found = volumesAtDragStart_.find(c.id());
        return double(found != volumesAtDragStart_.end() ? found->second : c.volume());
    };
    const double delta = volume - start(*channel_);
    for (auto* c : affected()) {
        if (c->enabled()) c->setVolumeSliderValue(sliderValue(start(*c) + delta));
    }
}

void AudioChannelEditorTile::beginVolumeDrag() {
    volumesAtDragStart_.clear();
    for (auto* c : affected()) {
        if (!c->enabled()) continue;
        volumesAtDragStart_[c->id()] = c->volume();
        c->setVolumeChangeInProgress(true);
    }
}

void AudioChannelEditorTile::endVolumeDrag() {
    volumesAtDragStart_.clear();
    for (auto* c : affected()) {
        if (c->enabled()) c->setVolumeChangeInProgress(false);
    }
}

void AudioChannelEditorTile::setEnabledForRecording(bool enabled) {
    for (auto* c : affected()) c->setEnabled(enabled);
}

void AudioChannelEditorTile::resetVolume() {
    for (auto* c : affected()) {
        if (c->enabled()) c->setVolumeSliderValue(2);
    }
}

QColor AudioChannelEditorTile::borderColor() const {
    if (options_.isSelected) return accent(palette());
    return channel_->enabled() ? secondary(palette()) : withOpacity(secondary(palette()), 0.4);
}

void AudioChannelEditorTile::refresh() {
    const auto& c = *channel_;
    setFixedWidth(int(std::lround(options_.width)));
    number_->setText(c.numberLabel(options_.showsRecordedPosition));
    setTextColor(*number_, secondary(palette()));
    if (name_->text() != c.name()) {
        name_->setText(c.name());
        // A long name shows its beginning.
        if (!name_->hasFocus()) name_->setCursorPosition(0);
    }
    name_->setPlaceholderText(Texts::audioPreviewChannelNameDefault(c.id() + 1).resolved());
    name_->setEnabled(c.enabled() && options_.canEditChannels);
    badge_->setVisible(!c.usedForTimecode().empty());
    handle_->setPixmap(handleSymbol(options_.canRearrangeChannels ? secondary(palette()) : tertiary(palette()), 14));
    handle_->setEnabled(options_.canRearrangeChannels);
    {
        const QSignalBlocker blocker(enabled_);
        enabled_->setChecked(c.enabled());
    }
    enabled_->setEnabled(options_.canChangeChannels);
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(positionOfVolume(c.volume()));
    }
    slider_->setEnabled(c.enabled());
    volumeText_->setText(QLocale().toString(double(c.volume()), 'f', 1));
    setTextColor(*volumeText_, c.enabled() ? primary(palette()) : tertiary(palette()));
    reset_->setEnabled(c.enabled());
    setToolTip(c.numberHelp(options_.showsRecordedPosition));
    setAccessibleName(c.name());
    SelectableAccessible::setSelected(*this, options_.isSelected);
    update();
}

QSize AudioChannelEditorTile::sizeHint() const {
    return QSize(int(std::lround(options_.width)), QWidget::sizeHint().height());
}

void AudioChannelEditorTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCard(painter, QRectF(rect()), withOpacity(secondary(palette()), 0.15), borderColor());
}

void AudioChannelEditorTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && options_.select) {
        options_.select(event->modifiers());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool AudioChannelEditorTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_) return QWidget::eventFilter(watched, event);
    if (!options_.canRearrangeChannels) {
        handlePressed_ = false;
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        handlePressed_ = true;
        handlePressedAt_ = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (handlePressed_ &&
            (mouse->position().toPoint() - handlePressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            handlePressed_ = false;
            if (options_.dragStarted) options_.dragStarted();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        handlePressed_ = false;
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Background card ----

AudioChannelTileBackground::AudioChannelTileBackground(HorizontalEdge edge, double width, double inset,
                                                       QString position, bool isMoving, QWidget* parent)
    : QWidget(parent), edge_(edge), width_(width), inset_(inset), position_(std::move(position)), isMoving_(isMoving),
      positionLabel_(new TabularDigitsLabel(this)) {
    setObjectName("audioChannelTileBackground");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The place in the order, in title2 with digits of one width.
    positionLabel_->setObjectName("tilePosition");
    positionLabel_->setAlignment(Qt::AlignCenter);
    TextStyle::apply(*positionLabel_, TextStyle::Style::title2);
    setTextColor(*positionLabel_, secondary(palette()));
    place();
}

void AudioChannelTileBackground::set(HorizontalEdge edge, double width, double inset, QString position,
                                     bool isMoving) {
    edge_ = edge;
    width_ = width;
    inset_ = inset;
    position_ = std::move(position);
    isMoving_ = isMoving;
    place();
    update();
}

QRectF AudioChannelTileBackground::cardRect(const QSizeF& space) const {
    const double w = std::max(0.0, width_ - inset_);
    const double x = edge_ == HorizontalEdge::leading ? 0 : space.width() - w;
    return QRectF(x, 0, w, space.height());
}

void AudioChannelTileBackground::resizeEvent(QResizeEvent*) { place(); }

void AudioChannelTileBackground::place() {
    const QRectF card = cardRect(QSizeF(size()));
    positionLabel_->setText(position_);
    positionLabel_->setGeometry(card.toAlignedRect());
    positionLabel_->setVisible(!isMoving_ && card.width() > 0);
}

void AudioChannelTileBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF card = cardRect(QSizeF(size()));
    if (card.width() <= 0) return;
    paintCard(painter, card, withOpacity(secondary(palette()), 0.15),
              isMoving_ ? accent(palette()) : withOpacity(secondary(palette()), 0.3));
    if (!isMoving_) return;
    // The move symbol at the title2 size.
    const int side = QFontMetrics(positionLabel_->font()).height();
    const QPixmap symbol = ConnectionStatusStyle::symbol(AppSymbol::commonMove, secondary(palette()), QSize(side, side));
    painter.drawPixmap(QPointF(card.center().x() - side / 2.0, card.center().y() - side / 2.0), symbol);
}

} // namespace kestrin
