#include "views/audio/AudioChannelsSection.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "views/audio/AudioMeters.h"
#include "views/audio/AudioViewStyle.h"
#include "views/common/ViewMotion.h"
#include "views/forms/FormRow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace kestrin {

using namespace AudioViewStyle;

namespace {

// The window's background laid over the meters, taking no clicks.
class MetersOverlay : public QWidget {
public:
    MetersOverlay(QWidget* parent, const Motion& opacity) : QWidget(parent), opacity_(opacity) {
        setObjectName("audioMetersOverlay");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = opacity_.value().empty() ? 0 : opacity_.value().front();
        if (opacity <= 0) return;
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(palette().color(QPalette::Window), opacity));
    }

private:
    const Motion& opacity_;
};

// The box the editor moves through: as wide as the editor asks, as high as
// the part of it that is in.
class SlideBox : public QWidget {
public:
    explicit SlideBox(QWidget* parent) : QWidget(parent) {}
    QWidget* content = nullptr;
    int shown = 0;
    QSize sizeHint() const override { return {content ? content->sizeHint().width() : 0, shown}; }
    QSize minimumSizeHint() const override { return {content ? content->minimumSizeHint().width() : 0, shown}; }
};

} // namespace

AudioChannelsSection::AudioChannelsSection(AudioChannelEditor::Context context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName("audioChannelsSection");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    pickerHolder_ = new QWidget(this);
    auto* picker = new QHBoxLayout(pickerHolder_);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(0);
    mode_ = new QButtonGroup(this);
    for (const auto m : {AudioChannelDisplayMode::view, AudioChannelDisplayMode::edit}) {
        auto* segment = new QPushButton(label(m), pickerHolder_);
        segment->setCheckable(true);
        segment->setAccessibleDescription(localized("AUDIO_CHANNELS_MODE_LABEL"));
        mode_->addButton(segment, int(m));
        picker->addWidget(segment);
    }
    picker->addStretch(1);
    row_ = new AdaptiveLabeledContent(localized("SETTINGS_RECORDING_AUDIO_CHANNELS_LABEL"), pickerHolder_, this);
    column->addWidget(row_);

    metersHolder_ = new QWidget(this);
    auto* metersLayout = new QVBoxLayout(metersHolder_);
    metersLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(metersHolder_);

    // The divider and the editor move in from the box's top edge and out
    // through it; the box keeps to the part of them that is in.
    auto* box = new SlideBox(this);
    clip_ = box;
    clip_->setObjectName("audioChannelsSlideBox");
    clip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    clip_->installEventFilter(this);
    content_ = new QWidget(clip_);
    box->content = content_;
    content_->installEventFilter(this);
    below_ = new QVBoxLayout(content_);
    below_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(clip_);
    slide_ = new Motion(this);
    slide_->setObjectName("audioChannelsSlideMotion");
    slide_->jump({0});
    slide_->onStep([this] {
        placeSlide();
        // Out of sight: the editor of this showing is done.
        if (showsEditor_ || slide_->value().front() > 0) return;
        if (editor_) {
            editor_->hide();
            editor_->deleteLater();
            editor_ = nullptr;
        }
        if (divider_) {
            divider_->hide();
            divider_->deleteLater();
            divider_ = nullptr;
        }
    });
    overlayMotion_ = new Motion(this);
    overlayMotion_->setObjectName("audioMetersOverlayMotion");
    overlayMotion_->jump({0});
    overlayMotion_->onStep([this] {
        if (overlay_) overlay_->update();
    });

    connect(mode_, &QButtonGroup::idClicked, this, [this](int id) {
        context_.scene.setAudioChannelDisplayMode(static_cast<AudioChannelDisplayMode>(id));
    });
    connect(&context_.scene, &SceneViewModel::audioChannelDisplayModeChanged, this, &AudioChannelsSection::redraw);
    connect(&context_.preview, &AudioPreview::channelsChanged, this, &AudioChannelsSection::redraw);
    qApp->installEventFilter(this);
    redraw();
}

double AudioChannelsSection::overlayOpacity() const {
    return overlay_ ? overlayMotion_->value().front() : 0;
}

void AudioChannelsSection::placeSlide() {
    const int height = content_->sizeHint().height();
    const double in = slide_->value().front();
    const int shown = int(std::lround(in * height));
    static_cast<SlideBox*>(clip_)->shown = shown;
    clip_->setFixedHeight(shown);
    clip_->updateGeometry();
    content_->setGeometry(0, shown - height, clip_->width(), height);
}

void AudioChannelsSection::redrawNow() {
    redraw();
    if (meters_) meters_->redrawNow();
    if (editor_) editor_->redrawNow();
    placeSlide();
}

void AudioChannelsSection::redraw() {
    // The count is read on every redraw: another input switches the layout at once.
    const bool many = context_.preview.channels().size() >= manyChannels;
    const auto mode = context_.scene.audioChannelDisplayMode();
    // A switch of the mode on screen moves and fades; another input's layout
    // shows at once.
    const auto curve = isVisible() && shownMode_ && *shownMode_ != mode ? std::optional(MotionCurve::standard())
                                                                        : std::nullopt;
    shownMode_ = mode;
    pickerHolder_->setVisible(many);
    {
        const QSignalBlocker blocker(mode_);
        if (auto* button = mode_->button(int(mode))) button->setChecked(true);
    }
    if (many && !meters_) {
        meters_ = new AudioMeters(context_.scene, context_.preview, context_.deviceSettings, metersHolder_);
        metersHolder_->layout()->addWidget(meters_);
        overlay_ = new MetersOverlay(meters_, *overlayMotion_);
        meters_->installEventFilter(this);
    } else if (!many && meters_) {
        // Later: a meter's click may be what led here.
        meters_->hide();
        meters_->deleteLater();
        meters_ = nullptr;
        overlay_ = nullptr;
    }
    metersHolder_->setVisible(many);
    overlayMotion_->follow({many && mode == AudioChannelDisplayMode::edit ? 0.5 : 0.0}, curve);
    if (overlay_) {
        overlay_->setGeometry(meters_->rect());
        overlay_->raise();
        overlay_->update();
    }
    const bool showsEditor = !many || mode == AudioChannelDisplayMode::edit;
    const bool showsDivider = many && showsEditor;
    showsEditor_ = showsEditor;
    if (showsEditor && !editor_) {
        // Each showing starts with no width measured and no drag.
        editor_ = new AudioChannelEditor(context_, content_);
        below_->addWidget(editor_);
        editor_->show();
    }
    if (showsDivider && !divider_) {
        divider_ = new QFrame(content_);
        divider_->setFrameShape(QFrame::HLine);
        divider_->setFrameShadow(QFrame::Sunken);
        below_->insertWidget(0, divider_);
        divider_->show();
    } else if (!showsDivider && showsEditor && divider_) {
        // Few channels: the editor alone.
        delete divider_;
        divider_ = nullptr;
    }
    // Without a curve a leaving editor goes at once.
    slide_->follow({showsEditor ? 1.0 : 0.0}, curve);
    placeSlide();
}

void AudioChannelsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followModifiers();
    if (window() != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
}

void AudioChannelsSection::followModifiers() {
    const auto held = QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    auto* selection = context_.scene.audioChannelSelection();
    if (selection->modifiers() != held) selection->setModifiers(held);
}

bool AudioChannelsSection::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Shift || key == Qt::Key_Control) && isVisible()) {
            // The event's modifiers are those before the key; the key itself decides.
            auto held = static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            const auto flag = key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
            held.setFlag(flag, event->type() == QEvent::KeyPress);
            auto* selection = context_.scene.audioChannelSelection();
            if (selection->modifiers() != held) selection->setModifiers(held);
        }
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == watchedWindow_) {
            auto* selection = context_.scene.audioChannelSelection();
            if (selection->modifiers() != Qt::KeyboardModifiers()) selection->setModifiers({});
        }
        break;
    case QEvent::Resize:
        if (meters_ && overlay_ && watched == meters_) overlay_->setGeometry(meters_->rect());
        if (watched == clip_ && content_->width() != clip_->width()) placeSlide();
        break;
    case QEvent::LayoutRequest:
        // The editor grew or shrank: the box follows once the content is laid out.
        if (watched == content_) QMetaObject::invokeMethod(this, &AudioChannelsSection::placeSlide, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrin
