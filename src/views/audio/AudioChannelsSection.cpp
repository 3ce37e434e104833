#include "views/audio/AudioChannelsSection.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "views/audio/AudioMeters.h"
#include "views/audio/AudioViewStyle.h"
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
    explicit MetersOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName("audioMetersOverlay");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double opacity = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity <= 0) return;
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(palette().color(QPalette::Window), opacity));
    }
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

    below_ = new QVBoxLayout();
    below_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(below_);

    connect(mode_, &QButtonGroup::idClicked, this, [this](int id) {
        context_.scene.setAudioChannelDisplayMode(static_cast<AudioChannelDisplayMode>(id));
    });
    connect(&context_.scene, &SceneViewModel::audioChannelDisplayModeChanged, this, &AudioChannelsSection::redraw);
    connect(&context_.preview, &AudioPreview::channelsChanged, this, &AudioChannelsSection::redraw);
    qApp->installEventFilter(this);
    redraw();
}

double AudioChannelsSection::overlayOpacity() const {
    return overlay_ ? static_cast<MetersOverlay*>(overlay_)->opacity : 0;
}

void AudioChannelsSection::redrawNow() {
    redraw();
    if (meters_) meters_->redrawNow();
    if (editor_) editor_->redrawNow();
}

void AudioChannelsSection::redraw() {
    // The count is read on every redraw: another input switches the layout at once.
    const bool many = context_.preview.channels().size() >= manyChannels;
    const auto mode = context_.scene.audioChannelDisplayMode();
    pickerHolder_->setVisible(many);
    {
        const QSignalBlocker blocker(mode_);
        if (auto* button = mode_->button(int(mode))) button->setChecked(true);
    }
    if (many && !meters_) {
        meters_ = new AudioMeters(context_.scene, context_.preview, context_.deviceSettings, metersHolder_);
        metersHolder_->layout()->addWidget(meters_);
        overlay_ = new MetersOverlay(meters_);
        meters_->installEventFilter(this);
    } else if (!many && meters_) {
        // Later: a meter's click may be what led here.
        meters_->hide();
        meters_->deleteLater();
        meters_ = nullptr;
        overlay_ = nullptr;
    }
    metersHolder_->setVisible(many);
    if (overlay_) {
        auto* overlay = static_cast<MetersOverlay*>(overlay_);
        overlay->opacity = mode == AudioChannelDisplayMode::edit ? 0.5 : 0;
        overlay->setGeometry(meters_->rect());
        overlay->raise();
        overlay->update();
    }
    const bool showsEditor = !many || mode == AudioChannelDisplayMode::edit;
    const bool showsDivider = many && showsEditor;
    if (showsEditor && !editor_) {
        // Each showing starts with no width measured and no drag.
        editor_ = new AudioChannelEditor(context_, this);
        below_->addWidget(editor_);
    } else if (!showsEditor && editor_) {
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (showsDivider && !divider_) {
        divider_ = new QFrame(this);
        divider_->setFrameShape(QFrame::HLine);
        divider_->setFrameShadow(QFrame::Sunken);
        below_->insertWidget(0, divider_);
    } else if (!showsDivider && divider_) {
        delete divider_;
        divider_ = nullptr;
    }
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
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrin
