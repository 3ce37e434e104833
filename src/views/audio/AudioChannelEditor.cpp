#include "views/audio/AudioChannelEditor.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/CaptureTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "views/audio/AudioChannelsSupport.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/common/TextStyle.h"
#include "views/common/ViewMotion.h"

#include <QButtonGroup>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

using namespace AudioViewStyle;

namespace {

constexpr double gapWidth = AudioChannelEditor::dropBoxWidth + AudioChannelEditor::spacing; // 74

// The title and its symbol in the platform's own button style: the symbol
// in the button's text colour, untinted.
QPushButton* symbolButton(const char* key, AppSymbol symbol, QWidget* parent) {
    auto* button = new QPushButton(localized(key), parent);
    const QColor text = button->palette().color(QPalette::Active, QPalette::ButtonText);
    button->setIcon(QIcon(ConnectionStatusStyle::symbol(symbol, text, QSize(12, 12))));
    return button;
}

} // namespace

// ---- Drop box ----

AudioChannelDropIndicator::AudioChannelDropIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName("audioChannelDropIndicator");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addStretch(1);
    count_ = new QLabel(this);
    // Digits of one width, so the places do not jump as the pointer moves.
    destination_ = new TabularDigitsLabel(this);
    for (auto* label : {count_, destination_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(label == count_);
        TextStyle::apply(*label, TextStyle::Style::caption);
        column->addWidget(label);
    }
    column->addStretch(1);
}

void AudioChannelDropIndicator::set(int count, std::optional<std::pair<int, int>> destination) {
    count_->setText(Texts::audioChannelEditorDropCount(count).resolved());
    destination_->setVisible(destination.has_value());
    destination_->setText(destination ? destinationText(*destination) : QString());
}

QString AudioChannelDropIndicator::destinationText(std::pair<int, int> destination) {
    const QLocale locale;
    QString text = QStringLiteral("→ ") + locale.toString(destination.first + 1);
    if (destination.second > destination.first) text += QStringLiteral("–") + locale.toString(destination.second + 1);
    return text;
}

void AudioChannelDropIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    painter.fillPath(path, withOpacity(accent(palette()), 0.6));
    painter.setPen(QPen(accent(palette()), 2));
    painter.drawPath(path);
}

// ---- Editor ----

AudioChannelEditor::AudioChannelEditor(Context context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName("audioChannelEditor");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* toolbar = new QHBoxLayout();
    selectAll_ = symbolButton("AUDIO_CHANNEL_EDITOR_SELECT_ALL_BUTTON_TITLE", AppSymbol::commonSelected, this);
    selectAll_->setObjectName("selectAllChannels");
    deselectAll_ = symbolButton("AUDIO_CHANNEL_EDITOR_DESELECT_ALL_BUTTON_TITLE", AppSymbol::commonDismiss, this);
    deselectAll_->setObjectName("deselectAllChannels");
    toolbar->addWidget(selectAll_);
    toolbar->addWidget(deselectAll_);
    toolbar->addStretch(1);
    filter_ = new QButtonGroup(this);
    filter_->setExclusive(true);
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    for (const auto f : {AudioChannelFilter::all, AudioChannelFilter::disabled, AudioChannelFilter::enabled}) {
        auto* segment = new QPushButton(label(f), this);
        segment->setCheckable(true);
        segment->setAccessibleDescription(localized("AUDIO_CHANNEL_FILTER_LABEL"));
        filter_->addButton(segment, int(f));
        segments->addWidget(segment);
    }
    toolbar->addLayout(segments);
    column->addLayout(toolbar);

    grid_ = new QWidget(this);
    grid_->setObjectName("audioChannelGrid");
    grid_->setAcceptDrops(true);
    grid_->installEventFilter(this);
    grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(grid_);
    indicator_ = new AudioChannelDropIndicator(grid_);
    indicator_->hide();
    boxFade_ = new Motion(this);
    boxFade_->setObjectName(QStringLiteral("dropBoxMotion"));
    boxFade_->jump({0});
    boxFade_->onStep([this] { showDropBox(); });

    auto* footer = new QHBoxLayout();
    count_ = new QLabel(this);
    count_->setObjectName("selectionCount");
    count_->setTextFormat(Qt::PlainText);
    footer->addWidget(count_);
    footer->addStretch(1);
    enable_ = new QPushButton(localized("AUDIO_CHANNEL_EDITOR_ENABLE_BUTTON_TITLE"), this);
    enable_->setObjectName("enableChannels");
    disable_ = new QPushButton(localized("AUDIO_CHANNEL_EDITOR_DISABLE_BUTTON_TITLE"), this);
    disable_->setObjectName("disableChannels");
    resetVolume_ = symbolButton("AUDIO_CHANNEL_EDITOR_RESET_VOLUME_BUTTON_TITLE", AppSymbol::commonReset, this);
    resetVolume_->setObjectName("resetChannelVolumes");
    resetOrder_ = symbolButton("AUDIO_CHANNEL_EDITOR_RESET_ORDER_BUTTON_TITLE", AppSymbol::commonReset, this);
    resetOrder_->setObjectName("resetChannelOrder");
    for (auto* button : {enable_, disable_, resetVolume_, resetOrder_}) footer->addWidget(button);
    column->addLayout(footer);

    auto* selection = context_.scene.audioChannelSelection();
    connect(selectAll_, &QPushButton::clicked, this, [this, selection] { selection->selectAll(visibleIds()); });
    connect(deselectAll_, &QPushButton::clicked, selection, &AudioChannelSelection::clear);
    connect(filter_, &QButtonGroup::idClicked, this,
            [this](int id) { context_.scene.setAudioChannelFilter(static_cast<AudioChannelFilter>(id)); });
    connect(enable_, &QPushButton::clicked, this, [this] { setChannelsEnabled(true); });
    connect(disable_, &QPushButton::clicked, this, [this] { setChannelsEnabled(false); });
    connect(resetVolume_, &QPushButton::clicked, this, &AudioChannelEditor::resetVolumes);
    connect(resetOrder_, &QPushButton::clicked, this, &AudioChannelEditor::resetOrder);

    redraw_ = new AudioChannels::RedrawScheduler(this, [this] { redraw(); });
    redraw_->follow(context_.preview);
    connect(selection, &AudioChannelSelection::idsChanged, redraw_, &AudioChannels::RedrawScheduler::schedule);
    connect(selection, &AudioChannelSelection::channelToRevealChanged, this, &AudioChannelEditor::revealChannel);
    connect(&context_.scene, &SceneViewModel::audioChannelFilterChanged, redraw_,
            &AudioChannels::RedrawScheduler::schedule);
    connect(&context_.recordingView, &RecordingViewModel::recordingButtonStateChanged, redraw_,
            &AudioChannels::RedrawScheduler::schedule);
    AudioChannels::onStoredChannelSettingsChanged(context_.deviceSettings, redraw_, [this] { redraw_->schedule(); });
    redraw();
}

int AudioChannelEditor::columnCount(double availableWidth, std::size_t visible) {
    const double q = (availableWidth + spacing + 0.5) / (spacing + minimumTileWidth);
    const auto fit = q > 0 ? static_cast<std::size_t>(q) : 0;
    const auto columns = std::min(visible, fit);
    return columns < 2 ? 1 : int(columns);
}

double AudioChannelEditor::tileWidth(double availableWidth, int columns) {
    const double width = (availableWidth - (columns - 1) * spacing) / columns;
    return std::clamp(width, minimumTileWidth, maximumTileWidth);
}

std::optional<AudioChannelEditor::Inset> AudioChannelEditor::gapInset(std::size_t index,
                                                                      const std::vector<int>& visibleIds,
                                                                      const std::optional<AudioChannelGap>& shownGap,
                                                                      int columns) {
    if (!shownGap || index >= visibleIds.size() || columns < 1) return std::nullopt;
    const auto c = std::size_t(columns);
    if (std::holds_alternative<AudioChannelGap::End>(shownGap->place)) {
        if (index + 1 == visibleIds.size()) return Inset{HorizontalEdge::leading, gapWidth};
        return std::nullopt;
    }
    const int x = std::get<int>(shownGap->place);
    if (visibleIds[index] == x) return Inset{HorizontalEdge::trailing, index % c == 0 ? gapWidth : gapWidth / 2};
    if (index + 1 < visibleIds.size() && visibleIds[index + 1] == x && (index + 1) % c != 0)
        return Inset{HorizontalEdge::leading, gapWidth / 2};
    return std::nullopt;
}

std::optional<AudioChannelEditor::DropBox> AudioChannelEditor::dropBox(const std::vector<int>& visibleIds,
                                                                       const std::optional<AudioChannelGap>& shownGap,
                                                                       int columns) {
    if (!shownGap || visibleIds.empty() || columns < 1) return std::nullopt;
    if (std::holds_alternative<AudioChannelGap::End>(shownGap->place))
        return DropBox{visibleIds.size() - 1, HorizontalEdge::trailing, 0};
    const auto at = std::find(visibleIds.begin(), visibleIds.end(), std::get<int>(shownGap->place));
    if (at == visibleIds.end()) return std::nullopt;
    const auto index = std::size_t(at - visibleIds.begin());
    const double offset = index % std::size_t(columns) == 0 ? 0 : -(0.5 * dropBoxWidth + 0.5 * spacing);
    return DropBox{index, HorizontalEdge::leading, offset};
}

std::optional<AudioChannelEditor::Shown> AudioChannelEditor::shownGap(const std::optional<AudioChannelGap>& pointerGap,
                                                                      const std::vector<int>& dragged,
                                                                      const std::vector<int>& orderIds) {
    if (!pointerGap) return std::nullopt;
    if (!AudioDeviceChannelSettings::reorderedChannels(dragged, *pointerGap, orderIds)) return std::nullopt;
    return Shown{*pointerGap, AudioDeviceChannelSettings::reorderedSelection(dragged, *pointerGap, orderIds)};
}

AudioPreview::ChannelList AudioChannelEditor::orderedChannels() const { return context_.preview.orderedChannels(); }

AudioPreview::ChannelList AudioChannelEditor::visibleChannels() const {
    const auto filter = context_.scene.audioChannelFilter();
    AudioPreview::ChannelList visible;
    for (const auto& channel : orderedChannels()) {
        if (filter == AudioChannelFilter::all || (filter == AudioChannelFilter::enabled) == channel->enabled())
            visible.push_back(channel);
    }
    return visible;
}

std::vector<int> AudioChannelEditor::visibleIds() const { return AudioChannels::ids(visibleChannels()); }

AudioPreview::ChannelList AudioChannelEditor::selectedChannels() const {
    const auto& ids = context_.scene.audioChannelSelection()->ids();
    AudioPreview::ChannelList selected;
    for (const auto& channel : visibleChannels()) {
        if (ids.contains(int(channel->id()))) selected.push_back(channel);
    }
    return selected;
}

AudioPreview::ChannelList AudioChannelEditor::linkedChannels(const AudioPreviewChannel& channel) const {
    const auto selected = selectedChannels();
    const bool member = std::any_of(selected.begin(), selected.end(),
                                    [&](const auto& c) { return c->id() == channel.id(); });
    if (selected.size() < 2 || !member) return {};
    AudioPreview::ChannelList linked;
    for (const auto& c : selected) {
        if (c->id() != channel.id()) linked.push_back(c);
    }
    return linked;
}

QString AudioChannelEditor::orderPosition(const AudioPreviewChannel& channel) const {
    const auto order = AudioChannels::ids(orderedChannels());
    const auto at = std::find(order.begin(), order.end(), int(channel.id()));
    return at == order.end() ? QString() : QLocale().toString(int(at - order.begin()) + 1);
}

bool AudioChannelEditor::canChangeChannels() const {
    return context_.recordingView.recordingButtonState() == RecordButtonState::stopped;
}

bool AudioChannelEditor::canRearrangeChannels() const {
    return canChangeChannels() && context_.scene.audioChannelFilter() == AudioChannelFilter::all;
}

bool AudioChannelEditor::dragItems(const std::vector<int>& ids) {
    if (!canRearrangeChannels() || ids.empty()) return false;
    draggedChannels_ = ids;
    redraw();
    return true;
}

AudioChannelDropDelegate AudioChannelEditor::dropDelegate(std::size_t index) {
    const auto ids = shownIds_;
    AudioChannelDropDelegate delegate;
    if (index < ids.size()) {
        delegate.leading = AudioChannelGap::before(ids[index]);
        delegate.trailing = index + 1 < ids.size() ? AudioChannelGap::before(ids[index + 1]) : AudioChannelGap::end();
    }
    delegate.width = tileWidth_ + spacing;
    delegate.gap = &pointerGap_;
    delegate.dragged = &draggedChannels_;
    delegate.move = [this](const std::vector<int>& channels, AudioChannelGap gap) { return moveChannels(channels, gap); };
    return delegate;
}

bool AudioChannelEditor::moveChannels(const std::vector<int>& ids, AudioChannelGap gap) {
    const auto order = AudioChannels::ids(orderedChannels());
    const auto reordered = AudioDeviceChannelSettings::reorderedChannels(ids, gap, order);
    if (!reordered) return false;
    auto* model = context_.preview.recordingModel();
    // Without the engine nothing is stored, and the drop says so.
    if (!model) return false;
    model->setAudioChannelOrder(*reordered);
    redraw_->schedule();
    return true;
}

void AudioChannelEditor::dragSessionEnded() {
    draggedChannels_.clear();
    pointerGap_.reset();
    hoveredCell_.reset();
    redraw();
}

void AudioChannelEditor::setChannelsEnabled(bool enabled) {
    if (!canChangeChannels()) return;
    for (const auto& channel : selectedChannels()) channel->setEnabled(enabled);
}

void AudioChannelEditor::resetVolumes() {
    for (const auto& channel : selectedChannels()) {
        if (channel->enabled()) channel->setVolumeSliderValue(2);
    }
}

void AudioChannelEditor::resetOrder() {
    if (!canChangeChannels()) return;
    context_.preview.restoreDefaultOrder();
    redraw_->schedule();
}

void AudioChannelEditor::redrawNow() { redraw(); }

AudioChannelEditorTile* AudioChannelEditor::tile(int channel) const {
    const auto found = tiles_.find(channel);
    return found == tiles_.end() ? nullptr : found->second;
}

AudioChannelTileBackground* AudioChannelEditor::placeholder(int channel) const {
    const auto found = placeholders_.find(channel);
    return found == placeholders_.end() || found->second->isHidden() ? nullptr : found->second;
}

void AudioChannelEditor::redraw() {
    const auto ordered = orderedChannels();
    const auto visible = visibleChannels();
    shownIds_ = AudioChannels::ids(visible);
    const auto orderIds = AudioChannels::ids(ordered);
    auto* selection = context_.scene.audioChannelSelection();
    const auto& ids = selection->ids();
    const bool positions = AudioChannels::showsRecordedPosition(context_.preview);
    const bool canChange = canChangeChannels();
    const bool canRearrange = canRearrangeChannels();
    columns_ = columnCount(availableWidth_, visible.size());
    tileWidth_ = tileWidth(availableWidth_, columns_);

    // Tiles follow the channel objects: another device or channel count
    // brings new objects and new tiles; the same ones keep theirs.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        const auto& channels = context_.preview.channels();
        const auto index = std::size_t(it->first);
        if (index >= channels.size() || &it->second->channel() != channels[index].get()) {
            delete it->second;
            if (auto found = placeholders_.find(it->first); found != placeholders_.end()) {
                delete found->second;
                placeholders_.erase(found);
            }
            if (auto found = cards_.find(it->first); found != cards_.end()) {
                delete found->second.inset;
                cards_.erase(found);
            }
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    std::set<std::int64_t> shown;
    const auto gap = shownGap(pointerGap_, draggedChannels_, orderIds);
    const std::optional<AudioChannelGap> gapShown = gap ? std::optional(gap->gap) : std::nullopt;
    const bool gapChanged = gapShown != lastShownGap_;
    lastShownGap_ = gapShown;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const auto& channel = visible[i];
        const int id = int(channel->id());
        shown.insert(id);
        AudioChannelEditorTile::Options options;
        options.width = tileWidth_;
        options.isSelected = ids.contains(id);
        options.linked = linkedChannels(*channel);
        options.showsRecordedPosition = positions;
        options.canChangeChannels = canChange;
        options.canEditChannels = canChange;
        options.canRearrangeChannels = canRearrange;
        options.select = [this, id](Qt::KeyboardModifiers modifiers) {
            auto* s = context_.scene.audioChannelSelection();
            // The click's own keys are the ones held at that moment.
            s->setModifiers(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
            s->select(id, visibleIds(), false);
        };
        options.dragStarted = [this, id] { startPlatformDrag(id); };
        auto*& tile = tiles_[id];
        if (!tile) {
            tile = new AudioChannelEditorTile(channel, std::move(options), grid_);
        } else {
            tile->setOptions(std::move(options));
        }
        auto*& card = placeholders_[id];
        if (!card) card = new AudioChannelTileBackground(HorizontalEdge::leading, 0, 0, QString(), false, grid_);
        const auto inset = gapInset(i, shownIds_, gapShown, columns_);
        const bool moving = std::find(draggedChannels_.begin(), draggedChannels_.end(), id) != draggedChannels_.end();
        auto& state = cards_[id];
        if (!state.inset) {
            state.inset = new Motion(this);
            state.inset->setObjectName(QStringLiteral("gapMotion:%1").arg(id));
            state.inset->jump({0, 0});
            state.inset->onStep([this, id] { showCard(id); });
        }
        // A closing gap keeps the edge it opened from.
        if (inset) state.edge = inset->edge;
        state.position = orderPosition(*channel);
        state.moving = moving;
        state.placeholder = inset || moving;
        // The inset of the card, then how far the tile has given way to it.
        const std::vector<double> target{inset ? inset->inset : 0, state.placeholder ? 1.0 : 0.0};
        // Every change of the shown gap opens or closes it over a moment, the
        // tile and its card fading into each other; a drag that only begins
        // or ends swaps them at once.
        if (gapChanged || state.inset->isMoving()) state.inset->follow(target, MotionCurve::easeInOut(gapSeconds));
        else state.inset->jump(target);
        showCard(id);
    }
    for (auto& [id, tile] : tiles_) {
        if (!shown.contains(id)) {
            tile->hide();
            placeholders_[id]->hide();
        }
    }
    if (gap) indicator_->set(int(draggedChannels_.size()), gap->destination);

    const auto selected = selectedChannels();
    selectAll_->setEnabled(selected.size() != visible.size());
    deselectAll_->setEnabled(!selected.empty());
    {
        const QSignalBlocker blocker(filter_);
        if (auto* button = filter_->button(int(context_.scene.audioChannelFilter()))) button->setChecked(true);
    }
    count_->setText(Texts::audioChannelEditorSelectionCount(std::int64_t(selected.size())).resolved());
    enable_->setEnabled(!selected.empty() && canChange);
    disable_->setEnabled(!selected.empty() && canChange);
    resetVolume_->setEnabled(std::any_of(selected.begin(), selected.end(), [](const auto& c) { return c->enabled(); }));
    resetOrder_->setEnabled(canChange && !context_.preview.hasDefaultOrder());
    layoutGrid();
}

Motion* AudioChannelEditor::gapMotion(int channel) const {
    const auto found = cards_.find(channel);
    return found == cards_.end() ? nullptr : found->second.inset;
}

void AudioChannelEditor::showCard(int channel) {
    const auto found = cards_.find(channel);
    auto* card = placeholders_[channel];
    auto* tile = tiles_[channel];
    if (found == cards_.end() || !card || !tile) return;
    if (std::find(shownIds_.begin(), shownIds_.end(), channel) == shownIds_.end()) return;
    const Card& state = found->second;
    const auto& value = state.inset->value();
    const double inset = value.empty() ? 0 : value.front();
    const double shown = value.size() < 2 ? (state.placeholder ? 1 : 0) : std::clamp(value[1], 0.0, 1.0);
    // The card stays until a closing gap has shut and the tile is back.
    const bool showsCard = state.placeholder || inset > 0 || shown > 0;
    card->set(state.edge, tileWidth_, inset, state.position, state.moving);
    card->setVisible(showsCard);
    tile->setVisible(shown < 1);
    setFade(*card, showsCard ? shown : 1);
    setFade(*tile, 1 - shown);
}

void AudioChannelEditor::setFade(QWidget& widget, double opacity) {
    // Only a widget on its way in or out carries an effect.
    if (opacity >= 1) {
        if (widget.graphicsEffect()) widget.setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void AudioChannelEditor::showDropBox() {
    const double opacity = boxFade_->value().empty() ? 0 : boxFade_->value().front();
    indicator_->setVisible(opacity > 0 || boxFade_->target() == std::vector<double>{1.0});
    setFade(*indicator_, opacity);
}

void AudioChannelEditor::layoutGrid() {
    int rowHeight = 0;
    for (const int id : shownIds_) rowHeight = std::max(rowHeight, tiles_[id]->sizeHint().height());
    const int rows = (int(shownIds_.size()) + columns_ - 1) / columns_;
    const auto at = [&](std::size_t i) {
        const int column = int(i) % columns_;
        const int row = int(i) / columns_;
        return QRect(int(std::lround(column * (tileWidth_ + spacing))), int(row * (rowHeight + spacing)),
                     int(std::lround(tileWidth_)), rowHeight);
    };
    for (std::size_t i = 0; i < shownIds_.size(); ++i) {
        const QRect frame = at(i);
        tiles_[shownIds_[i]]->setGeometry(frame);
        placeholders_[shownIds_[i]]->setGeometry(frame);
    }
    const auto gap = shownGap(pointerGap_, draggedChannels_, AudioChannels::ids(orderedChannels()));
    const auto box = dropBox(shownIds_, gap ? std::optional(gap->gap) : std::nullopt, columns_);
    if (box) {
        const QRect frame = at(box->index);
        const int x = box->side == HorizontalEdge::leading ? frame.left() : frame.right() + 1 - int(dropBoxWidth);
        indicator_->setGeometry(x + int(std::lround(box->offset)), frame.top(), int(dropBoxWidth), frame.height());
        indicator_->raise();
    }
    // The box fades in and out with the gap, where it last stood.
    boxFade_->follow({box ? 1.0 : 0.0}, MotionCurve::easeInOut(gapSeconds));
    showDropBox();
    const int height = rows > 0 ? rows * rowHeight + (rows - 1) * int(spacing) : 0;
    grid_->setFixedHeight(height);
}

std::optional<std::size_t> AudioChannelEditor::cellAt(const QPoint& position, double& x) const {
    if (shownIds_.empty()) return std::nullopt;
    const double cell = tileWidth_ + spacing;
    int rowHeight = 0;
    for (const int id : shownIds_) rowHeight = std::max(rowHeight, tiles_.at(id)->sizeHint().height());
    const double left = position.x() + spacing / 2;
    const int column = int(std::floor(left / cell));
    const int row = int(std::floor((position.y() + spacing / 2) / (rowHeight + spacing)));
    if (column < 0 || column >= columns_ || row < 0) return std::nullopt;
    const auto index = std::size_t(row * columns_ + column);
    if (index >= shownIds_.size()) return std::nullopt;
    x = left - column * cell;
    return index;
}

bool AudioChannelEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (availableWidth_ != grid_->width()) {
            availableWidth_ = grid_->width();
            redraw();
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only this editor's own tiles are dropped here.
        auto* source = qobject_cast<QWidget*>(drag->source());
        double x = 0;
        const auto cell = cellAt(drag->position().toPoint(), x);
        if (!source || !isAncestorOf(source) || draggedChannels_.empty()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        if (hoveredCell_ != cell) {
            if (hoveredCell_) dropDelegate(*hoveredCell_).dropExited();
            hoveredCell_ = cell;
            if (cell) dropDelegate(*cell).dropEntered(x);
        } else if (cell) {
            dropDelegate(*cell).dropUpdated(x);
        }
        redraw();
        return true;
    }
    case QEvent::DragLeave:
        if (hoveredCell_) dropDelegate(*hoveredCell_).dropExited();
        hoveredCell_.reset();
        redraw();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* source = qobject_cast<QWidget*>(drop->source());
        double x = 0;
        const auto cell = cellAt(drop->position().toPoint(), x);
        hoveredCell_.reset();
        if (source && isAncestorOf(source) && cell && dropDelegate(*cell).performDrop(x)) {
            drop->acceptProposedAction();
        } else {
            pointerGap_.reset();
            draggedChannels_.clear();
            drop->ignore();
        }
        redraw();
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void AudioChannelEditor::startPlatformDrag(int channel) {
    std::vector<int> ids;
    if (context_.scene.audioChannelSelection()->ids().contains(channel)) {
        ids = AudioChannels::ids(selectedChannels());
    } else {
        ids = {channel};
    }
    if (!dragItems(ids)) return;
    QStringList items;
    for (const int id : ids) items << AudioChannelDrag{id}.text();
    auto* data = new QMimeData;
    data->setText(items.join(QLatin1Char('\n')));
    QPointer<AudioChannelEditor> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    if (self) dragSessionEnded();
}

void AudioChannelEditor::revealChannel() {
    const auto channel = context_.scene.audioChannelSelection()->channelToReveal();
    QScrollArea* scroll = context_.settingsScrollProxy;
    if (!channel || !scroll || !scroll->widget()) return;
    redrawNow();
    auto* target = tile(*channel);
    if (!target || target->isHidden()) return;
    // The nearest scroll that brings the whole tile into sight, with the
    // scroll area's own margin around it where there is room.
    QScrollBar* bars[] = {scroll->horizontalScrollBar(), scroll->verticalScrollBar()};
    const QRect tileRect(target->mapTo(scroll->widget(), QPoint(0, 0)), target->size());
    const QRect visible(-scroll->widget()->pos(), scroll->viewport()->size());
    if (visible.contains(tileRect)) return;
    constexpr int margin = 50;
    const QRect wanted = tileRect.adjusted(-margin, -margin, margin, margin);
    const auto along = [](int low, int high, int shownLow, int shownHigh, int shownLength, int now) {
        if (high - low > shownLength) return (low + high) / 2 - shownLength / 2;
        if (high > shownHigh) return high - shownLength + 1;
        if (low < shownLow) return low;
        return now;
    };
    const std::vector<double> to{
        double(along(wanted.left(), wanted.right(), visible.left(), visible.right(), visible.width(), bars[0]->value())),
        double(along(wanted.top(), wanted.bottom(), visible.top(), visible.bottom(), visible.height(),
                     bars[1]->value()))};
    if (!reveal_) {
        reveal_ = new Motion(this);
        reveal_->setObjectName(QStringLiteral("revealMotion"));
    }
    // The scroll travels there with the platform's standard motion.
    reveal_->jump({double(bars[0]->value()), double(bars[1]->value())});
    QPointer<QScrollArea> page(scroll);
    reveal_->onStep([this, page] {
        if (!page) return;
        const auto& at = reveal_->value();
        page->horizontalScrollBar()->setValue(int(std::lround(at[0])));
        page->verticalScrollBar()->setValue(int(std::lround(at[1])));
    });
    reveal_->follow(to, MotionCurve::standard());
}

} // namespace kestrin
