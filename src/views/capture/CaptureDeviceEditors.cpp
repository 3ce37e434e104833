#include "views/capture/CaptureDeviceEditors.h"

#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/AudioChannelCounts.h"
#include "models/settings/PortableSettings.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/common/TextStyle.h"
#include "views/recording/RecordingSettingsTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QToolButton* plainButton(AppSymbol symbol, const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    const QColor accent = button->palette().color(QPalette::Highlight);
    button->setIcon(QIcon(recordingSymbol(symbol, accent, QSize(16, 16))));
    if (title.isEmpty()) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        button->setText(title);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

bool busy(const RecordingViewModel& view) { return view.recordingButtonState() != RecordButtonState::stopped; }

// A panel takes no input while a recording is busy, also one already open.
void followBusy(QWidget& panel, const RecordingViewModel& view) {
    panel.setEnabled(!busy(view));
    QObject::connect(&view, &RecordingViewModel::recordingButtonStateChanged, &panel,
                     [&panel, &view] { panel.setEnabled(!busy(view)); });
}

// Names given by devices, each its own value.
void fillNames(QComboBox& picker, const QStringList& names, const QString& current) {
    const QSignalBlocker blocker(&picker);
    picker.clear();
    for (const QString& name : names) picker.addItem(name, name);
    picker.setCurrentIndex(names.indexOf(current));
}

} // namespace

// ---- Popover ----

CapturePopover::CapturePopover(QWidget* content, int width, QWidget* parent)
    : QFrame(parent, Qt::Popup), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    content->setParent(this);
    content->setMaximumWidth(width);
    layout->addWidget(content);
    // The content within the margin, never wider than it may be.
    setMaximumWidth(width + 20 + 2 * frameWidth());
    setMinimumWidth(qMin(width, content->sizeHint().width()) + 20 + 2 * frameWidth());
}

void CapturePopover::showBeside(QWidget* button) {
    adjustSize();
    // Attached at the middle of the button's trailing edge, on its trailing side.
    const bool rightToLeft = button->layoutDirection() == Qt::RightToLeft;
    const QPoint trailing = button->mapToGlobal(QPoint(rightToLeft ? 0 : button->width(), button->height() / 2));
    QPoint at(rightToLeft ? trailing.x() - width() : trailing.x(), trailing.y() - height() / 2);
    if (const QScreen* screen = button->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qMax(area.left(), qMin(at.x(), area.right() - width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - height())));
    }
    move(at);
    show();
}

// ---- Framework info ----

RecordingCaptureFrameworkInfo::RecordingCaptureFrameworkInfo(CaptureFramework framework, QWidget* parent)
    : QWidget(parent) {
    setObjectName("captureFrameworkInfo");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString name;
    switch (framework) {
    case CaptureFramework::avFoundation: name = QStringLiteral("AVFoundation"); break;
    case CaptureFramework::blackmagic: name = QStringLiteral("Blackmagic"); break;
    case CaptureFramework::ndi: name = QStringLiteral("NDI\u00AE"); break;
    }
    title_ = LocalizedStringResource{"CAPTURE_FRAMEWORK_INFO_NAVIGATION_TITLE", QStringLiteral("%@"), {name}}.resolved();
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    if (framework == CaptureFramework::ndi) {
        auto* mark = new QLabel(this);
        mark->setPixmap(captureFrameworkIcon(CaptureFramework::ndi, true, palette().color(QPalette::Text))
                            .pixmap(QSize(48, 48)));
        layout->addWidget(mark);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        layout->addWidget(line);
        const QString site = QStringLiteral("https://ndi.video");
        text_->setTextFormat(Qt::RichText);
        text_->setOpenExternalLinks(true);
        const QString link = QStringLiteral("<a href=\"%1\">%1</a>").arg(site);
        text_->setText(Texts::captureFrameworkNDIInfo(QStringLiteral("NDI\u00AE"), QStringLiteral("NewTek, Inc"), link)
                           .resolved());
    } else {
        text_->setTextFormat(Qt::PlainText);
        text_->setText(text("CAPTURE_FRAMEWORK_NO_INFO"));
    }
    layout->addWidget(text_);
}

// ---- Video options ----

RecordingVideoCaptureDeviceOptions::RecordingVideoCaptureDeviceOptions(RecordingViewModel& view, DeviceSettings& device,
                                                                       QWidget* parent)
    : QWidget(parent), view_(view), device_(device) {
    setObjectName("videoCaptureDeviceOptions");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = nullptr;
    connect(&view_, &RecordingViewModel::videoCaptureDevicesListChanged, this, &RecordingVideoCaptureDeviceOptions::refresh);
    connect(&device_, &DeviceSettings::videoCaptureDeviceChanged, this, &RecordingVideoCaptureDeviceOptions::refresh);
    connect(&view_, &RecordingViewModel::recordingButtonStateChanged, this, &RecordingVideoCaptureDeviceOptions::refresh);
    refresh();
}

void RecordingVideoCaptureDeviceOptions::refresh() {
    setEnabled(!busy(view_));
    // Rebuilt whole: without a listed source the form is empty.
    // Later: the old picker may be the sender of the change being shown.
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    form_ = new FormSection(QString(), this);
    layout()->addWidget(form_);
    connection_ = nullptr;
    const VideoCaptureDevice stored = device_.videoCaptureDevice();
    const auto* entry = listedVideoCaptureDevice(view_.videoCaptureDevicesList(), stored);
    if (!entry) return;
    connection_ = new QComboBox(form_);
    connection_->setObjectName("videoConnectionPicker");
    fillNames(*connection_, entry->connections, stored.options.connection);
    form_->addRow(new AdaptiveLabeledContent(text("RECORDING_COMMON_VIDEO_CONNECTION_LABEL"), connection_));
    connect(connection_, &QComboBox::activated, this, [this](int row) {
        VideoCaptureDevice chosen = device_.videoCaptureDevice();
        chosen.options.connection = connection_->itemData(row).toString();
        if (chosen != device_.videoCaptureDevice()) device_.setVideoCaptureDevice(chosen);
    });
}

// ---- Audio options ----

RecordingAudioCaptureDeviceOptions::RecordingAudioCaptureDeviceOptions(RecordingViewModel& view, DeviceSettings& device,
                                                                       PortableSettings& document, QWidget* parent)
    : QWidget(parent), view_(view), device_(device), document_(document) {
    setObjectName("audioCaptureDeviceOptions");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(this);
    layout->addWidget(body_);
    footer_ = new QLabel(this);
    footer_->setObjectName("audioOptionsFooter");
    footer_->setTextFormat(Qt::PlainText);
    footer_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(footer_);
    connect(&view_, &RecordingViewModel::audioCaptureDevicesListChanged, this, &RecordingAudioCaptureDeviceOptions::refresh);
    connect(&device_, &DeviceSettings::audioCaptureDeviceChanged, this, &RecordingAudioCaptureDeviceOptions::refresh);
    connect(&view_, &RecordingViewModel::recordingButtonStateChanged, this, &RecordingAudioCaptureDeviceOptions::refresh);
    connect(&document_, &PortableSettings::recordingChanged, this, &RecordingAudioCaptureDeviceOptions::refresh);
    refresh();
}

void RecordingAudioCaptureDeviceOptions::refresh() {
    setEnabled(!busy(view_));
    const bool pcm = document_.recording().audioCodec == RecordingAudioCodec::linearPCM;
    footer_->setText(Texts::recordingCommonAudioCodecMaxChannelsInfo(pcm ? QStringLiteral("Linear PCM")
                                                                          : QStringLiteral("AAC"),
                                                                     pcm ? 256 : 8)
                         .resolved());
    // Rebuilt whole: which controls there are depends on the listed entry.
    body_->hide();
    body_->deleteLater();
    body_ = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, body_);
    connection_ = nullptr;
    channels_ = nullptr;
    channelsValue_ = nullptr;
    choices_.clear();
    const AudioCaptureDevice stored = device_.audioCaptureDevice();
    const auto* entry = listedAudioCaptureDevice(view_.audioCaptureDevicesList(), stored);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    if (!entry) {
        body_->hide();
        return;
    }
    auto* form = new FormSection(QString(), body_);
    bodyLayout->addWidget(form);
    if (!entry->connections.isEmpty()) {
        connection_ = new QComboBox(body_);
        connection_->setObjectName("audioConnectionPicker");
        fillNames(*connection_, entry->connections, stored.options.connection);
        form->addRow(new AdaptiveLabeledContent(text("RECORDING_COMMON_AUDIO_CONNECTION_LABEL"), connection_));
        connect(connection_, &QComboBox::activated, this, [this](int row) {
            AudioCaptureDevice chosen = device_.audioCaptureDevice();
            chosen.options.connection = connection_->itemData(row).toString();
            if (chosen != device_.audioCaptureDevice()) device_.setAudioCaptureDevice(chosen);
        });
    }
    choices_ = audioChannelCountOptions(entry->selectableChannelCounts, stored.options.channelsPerFrame);
    if (!choices_.empty()) {
        channels_ = new QComboBox(body_);
        channels_->setObjectName("audioChannelsPicker");
        for (const std::int64_t count : choices_) {
            channels_->addItem(AudioCaptureDeviceOptions::channelCountLabel(count), qlonglong(count));
            if (count == stored.options.channelsPerFrame) channels_->setCurrentIndex(channels_->count() - 1);
        }
        form->addRow(new AdaptiveLabeledContent(text("RECORDING_COMMON_AUDIO_CHANNELS_LABEL"), channels_));
        connect(channels_, &QComboBox::activated, this, [this](int row) {
            AudioCaptureDevice chosen = device_.audioCaptureDevice();
            chosen.options.channelsPerFrame = int(channels_->itemData(row).toLongLong());
            if (chosen != device_.audioCaptureDevice()) device_.setAudioCaptureDevice(chosen);
        });
    } else {
        channelsValue_ = new QLabel(AudioCaptureDeviceOptions::channelCountLabel(stored.options.channelsPerFrame), body_);
        channelsValue_->setObjectName("audioChannelsValue");
        form->addRow(new AdaptiveLabeledContent(text("RECORDING_COMMON_AUDIO_CHANNELS_LABEL"), channelsValue_));
    }
}

// ---- Source rows ----

namespace {

QWidget* sourceRowContent(QWidget* parent, QComboBox*& picker, QToolButton*& info, QToolButton*& options,
                          const char* optionsKey) {
    auto* content = new QWidget(parent);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    picker = new QComboBox(content);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setMinimumContentsLength(16);
    layout->addWidget(picker, 1);
    info = plainButton(AppSymbol::recordingCaptureDeviceInfo, QString(), content);
    info->setObjectName("captureFrameworkInfoButton");
    info->setAccessibleName(QStringLiteral("info"));
    layout->addWidget(info);
    options = plainButton(AppSymbol::recordingCaptureDeviceOptions, text(optionsKey), content);
    options->setObjectName("captureDeviceOptionsButton");
    layout->addWidget(options);
    return content;
}

} // namespace

RecordingVideoCaptureDeviceEditor::RecordingVideoCaptureDeviceEditor(RecordingViewModel& view, DeviceSettings& device,
                                                                     QWidget* parent)
    : FormRow(text("SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_LABEL"), parent), view_(view), device_(device) {
    setObjectName("videoCaptureDeviceEditor");
    setContent(sourceRowContent(this, picker_, info_, options_,
                                "SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_OPTIONS_BUTTON_TITLE"));
    picker_->setObjectName("videoCaptureDevicePicker");
    picker_->setAccessibleName(text("SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_LABEL"));
    // Only the operator's choice writes; a redraw does not.
    connect(picker_, &QComboBox::activated, this, [this](int row) {
        const int index = picker_->itemData(row).toInt();
        if (index < 0 || std::size_t(index) >= items_.size() || !items_[index].selectable()) return;
        if (items_[index].value != device_.videoCaptureDevice()) device_.setVideoCaptureDevice(items_[index].value);
    });
    connect(info_, &QToolButton::clicked, this, &RecordingVideoCaptureDeviceEditor::openInfo);
    connect(options_, &QToolButton::clicked, this, &RecordingVideoCaptureDeviceEditor::openOptions);
    refreshOn(&view_, &RecordingViewModel::videoCaptureDevicesListChanged);
    refreshOn(&device_, &DeviceSettings::videoCaptureDeviceChanged);
    refresh();
}

void RecordingVideoCaptureDeviceEditor::refresh() {
    const VideoCaptureDevice stored = device_.videoCaptureDevice();
    items_ = videoCaptureDeviceList(view_.videoCaptureDevicesList(), stored);
    fillCaptureDevicePicker(*picker_, items_, stored, true);
    const bool listed = listedVideoCaptureDevice(view_.videoCaptureDevicesList(), stored) != nullptr;
    info_->setVisible(listed && stored.framework == CaptureFramework::ndi);
    options_->setVisible(listed && stored.hasOptions);
}

void RecordingVideoCaptureDeviceEditor::openInfo() {
    auto* panel = new RecordingCaptureFrameworkInfo(device_.videoCaptureDevice().framework);
    followBusy(*panel, view_);
    panel->setFixedWidth(260);
    infoPopover_ = new CapturePopover(panel, 260, this);
    infoPopover_->showBeside(info_);
}

void RecordingVideoCaptureDeviceEditor::openOptions() {
    optionsPopover_ = new CapturePopover(new RecordingVideoCaptureDeviceOptions(view_, device_), 320, this);
    optionsPopover_->showBeside(options_);
}

RecordingAudioCaptureDeviceEditor::RecordingAudioCaptureDeviceEditor(RecordingViewModel& view, RecordingModel* model,
                                                                     PortableSettings& document, DeviceSettings& device,
                                                                     QWidget* parent)
    : FormRow(text("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_LABEL"), parent), view_(view), model_(model),
      document_(document), device_(device) {
    setObjectName("audioCaptureDeviceEditor");
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(sourceRowContent(column, picker_, info_, options_,
                                             "SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_OPTIONS_BUTTON_TITLE"));
    warning_ = new QLabel(text("SETTINGS_RECORDING_AUDIO_DEVICE_FORMAT_CODEC_INCOMPATIBLE_WARNING"), column);
    warning_->setObjectName("audioCodecWarning");
    warning_->setWordWrap(true);
    TextStyle::apply(*warning_, TextStyle::Style::caption);
    QPalette red = warning_->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    warning_->setPalette(red);
    columnLayout->addWidget(warning_);
    setContent(column);
    picker_->setObjectName("audioCaptureDevicePicker");
    picker_->setAccessibleName(text("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_LABEL"));
    connect(picker_, &QComboBox::activated, this, [this](int row) {
        const int index = picker_->itemData(row).toInt();
        if (index < 0 || std::size_t(index) >= items_.size() || !items_[index].selectable()) return;
        if (items_[index].value != device_.audioCaptureDevice()) device_.setAudioCaptureDevice(items_[index].value);
    });
    connect(info_, &QToolButton::clicked, this, &RecordingAudioCaptureDeviceEditor::openInfo);
    connect(options_, &QToolButton::clicked, this, &RecordingAudioCaptureDeviceEditor::openOptions);
    refreshOn(&view_, &RecordingViewModel::audioCaptureDevicesListChanged);
    refreshOn(&device_, &DeviceSettings::audioCaptureDeviceChanged);
    refreshOn(&document_, &PortableSettings::recordingChanged);
    if (model_) refreshOn(&model_->screenMirror(), &RecordingScreenMirror::activeAudioCaptureFormatChanged);
    refresh();
}

void RecordingAudioCaptureDeviceEditor::refresh() {
    const AudioCaptureDevice stored = device_.audioCaptureDevice();
    items_ = audioCaptureDeviceList(view_.audioCaptureDevicesList(), stored);
    fillCaptureDevicePicker(*picker_, items_, stored, false);
    const bool listed = listedAudioCaptureDevice(view_.audioCaptureDevicesList(), stored) != nullptr;
    info_->setVisible(listed && stored.framework == CaptureFramework::ndi);
    options_->setVisible(listed && stored.hasOptions);
    const auto supported =
        model_ ? model_->writerStart().audioCodecSupportsDeviceSampleRate(stored, document_.recording().audioCodec)
               : std::nullopt;
    warning_->setVisible(supported == false);
}

void RecordingAudioCaptureDeviceEditor::openInfo() {
    auto* panel = new RecordingCaptureFrameworkInfo(device_.audioCaptureDevice().framework);
    followBusy(*panel, view_);
    panel->setFixedWidth(260);
    infoPopover_ = new CapturePopover(panel, 260, this);
    infoPopover_->showBeside(info_);
}

void RecordingAudioCaptureDeviceEditor::openOptions() {
    optionsPopover_ =
        new CapturePopover(new RecordingAudioCaptureDeviceOptions(view_, device_, document_), 320, this);
    optionsPopover_->showBeside(options_);
}

} // namespace kestrin
