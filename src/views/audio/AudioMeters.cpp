#include "views/audio/AudioMeters.h"

#include "app/ui/SceneViewModel.h"
#include "views/audio/AudioChannelsSupport.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/common/SelectableAccessible.h"
#include "views/common/StyleMetrics.h"
#include "views/main/AudioMeterBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

using namespace AudioViewStyle;

// ---- Cell ----

AudioMeterCell::AudioMeterCell(std::shared_ptr<AudioPreviewChannel> channel, double barHeight, QWidget* parent)
    : QWidget(parent), channel_(std::move(channel)) {
    setObjectName("audioMeterCell");
    // Selectable for assistive tools before anything describes the cell.
    SelectableAccessible::setSelected(*this, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    bar_ = new AudioMeterBar(channel_.get(), Qt::Vertical, AudioMeters::cornerRadius, false, this);
    bar_->setFixedHeight(int(std::lround(barHeight)));
    bar_->setMinimumWidth(4);
    bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(bar_);
    const QFont font = caption2(*this);
    // Digits of one width, so the numbers of the columns line up.
    number_ = new TabularDigitsLabel(this);
    number_->setObjectName("meterNumber");
    track_ = new TabularDigitsLabel(this);
    track_->setObjectName("meterTrack");
    for (auto* label : {number_, track_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setFont(font);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    column->setSpacing(0);
    column->insertSpacing(1, 2);
}

void AudioMeterCell::show(bool selected, bool showsRecordedPosition) {
    selected_ = selected;
    const auto& c = *channel_;
    const int digits = c.numberWidth();
    number_->setText(formattedChannelNumber(c.id() + 1, digits));
    const bool timecode = !AudioChannels::timecodeText(c).isEmpty();
    QFont font = caption2(*this);
    font.setItalic(timecode);
    number_->setFont(font);
    setTextColor(*number_, timecode ? AudioViewStyle::timecode() : secondary(palette()));
    track_->setVisible(showsRecordedPosition);
    track_->setText(QStringLiteral("↓") + (c.outputIndex() ? formattedChannelNumber(*c.outputIndex() + 1, digits)
                                                            : QStringLiteral("-")));
    setTextColor(*track_, secondary(palette()));
    setAccessibleName(c.name());
    SelectableAccessible::setValue(*this, AudioChannels::timecodeText(c));
    SelectableAccessible::setSelected(*this, selected);
    update();
}

void AudioMeterCell::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = AudioMeters::borderWidth / 2;
    const QRectF box = QRectF(bar_->geometry()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, AudioMeters::cornerRadius - inset, AudioMeters::cornerRadius - inset);
    painter.setPen(QPen(accent(palette()), AudioMeters::borderWidth));
    painter.drawPath(path);
}

void AudioMeterCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked(event->modifiers());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- Grid ----

AudioMeters::AudioMeters(SceneViewModel& scene, AudioPreview& preview, DeviceSettings* settings, QWidget* parent)
    : QWidget(parent), scene_(scene), preview_(&preview) {
    setObjectName("audioMeters");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    redraw_ = new AudioChannels::RedrawScheduler(this, [this] { rebuild(); });
    redraw_->follow(preview);
    connect(scene.audioChannelSelection(), &AudioChannelSelection::idsChanged, redraw_,
            &AudioChannels::RedrawScheduler::schedule);
    AudioChannels::onStoredChannelSettingsChanged(settings, redraw_, [this] { redraw_->schedule(); });
    rebuild();
}

int AudioMeters::columnCount(double width, double minimumColumnWidth, int spacing) {
    if (!(width > 0) || !(minimumColumnWidth > 0)) return 1;
    return std::max(1, int(std::floor((width + spacing) / (minimumColumnWidth + spacing))));
}

void AudioMeters::redrawNow() { rebuild(); }

int AudioMeters::horizontalSpacing() const { return StyleMetrics::spacing(*this, Qt::Horizontal); }

int AudioMeters::verticalSpacing() const { return StyleMetrics::spacing(*this, Qt::Vertical); }

int AudioMeters::cellHeight() const {
    if (!cells_.empty()) return cells_.front()->sizeHint().height();
    return int(std::lround(height * caption2Scale(*this))) + 2 * fontMetrics().height();
}

void AudioMeters::rebuild() {
    if (!preview_) {
        for (auto* cell : cells_) delete cell;
        cells_.clear();
        byId_.clear();
        return;
    }
    // New channel objects (another device or count) get new cells; the same
    // objects keep theirs, so a redraw costs no widget churn.
    const auto ordered = preview_->orderedChannels();
    std::map<std::int64_t, AudioMeterCell*> kept;
    std::vector<AudioMeterCell*> cells;
    const double barHeight = height * caption2Scale(*this);
    for (const auto& channel : ordered) {
        auto found = byId_.find(channel->id());
        AudioMeterCell* cell = nullptr;
        if (found != byId_.end() && &found->second->channel() == channel.get()) {
            cell = found->second;
            byId_.erase(found);
        } else {
            cell = new AudioMeterCell(channel, barHeight, this);
            const int id = int(channel->id());
            connect(cell, &AudioMeterCell::clicked, this, [this, id](Qt::KeyboardModifiers modifiers) {
                auto* selection = scene_.audioChannelSelection();
                // The click's own keys are the ones held at that moment.
                selection->setModifiers(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
                std::vector<int> order;
                for (auto* c : cells_) order.push_back(int(c->channel().id()));
                selection->select(id, order, true);
            });
        }
        kept[channel->id()] = cell;
        cells.push_back(cell);
    }
    for (auto& [id, cell] : byId_) delete cell;
    byId_ = std::move(kept);
    cells_ = std::move(cells);
    const bool positions = AudioChannels::showsRecordedPosition(*preview_);
    const auto& ids = scene_.audioChannelSelection()->ids();
    for (auto* cell : cells_) {
        cell->show(ids.contains(int(cell->channel().id())), positions);
        cell->setVisible(true);
    }
    place();
    updateGeometry();
}

void AudioMeters::place() {
    const double scale = caption2Scale(*this);
    const int spacing = horizontalSpacing();
    columns_ = columnCount(width(), minimumWidth * scale, spacing);
    const double columnWidth = std::max(minimumWidth * scale, (width() - (columns_ - 1) * spacing) / double(columns_));
    const int h = cellHeight();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int column = int(i) % columns_;
        const int row = int(i) / columns_;
        // Both edges rounded, so the last column ends at the grid's own edge.
        const int left = int(std::lround(column * (columnWidth + spacing)));
        const int right = int(std::lround(column * (columnWidth + spacing) + columnWidth));
        cells_[i]->setGeometry(left, row * (h + verticalSpacing()), right - left, h);
    }
}

int AudioMeters::heightForWidth(int width) const {
    if (cells_.empty()) return 0;
    const int columns = columnCount(width, minimumWidth * caption2Scale(*this), horizontalSpacing());
    const int rows = (int(cells_.size()) + columns - 1) / columns;
    return rows * cellHeight() + (rows - 1) * verticalSpacing();
}

QSize AudioMeters::sizeHint() const {
    const int w = std::max(200, int(std::min<std::size_t>(cells_.size(), 16) * (minimumWidth + horizontalSpacing())));
    return QSize(w, heightForWidth(w));
}

QSize AudioMeters::minimumSizeHint() const { return QSize(int(minimumWidth), heightForWidth(int(minimumWidth))); }

void AudioMeters::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = columns_;
    place();
    if (before != columns_) updateGeometry();
}

} // namespace kestrin
