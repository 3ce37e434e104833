#include "views/recording/SettingsRecording.h"

#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsItemsCoding.h"
#include "app/ui/SettingsViewAlert.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/capture/CaptureDeviceEditors.h"
#include "views/forms/FormRow.h"
#include "views/forms/Stepper.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/recording/SettingsRecordingOutput.h"
#include "views/recording/SettingsRecordingVideoCapture.h"
#include "views/settings/SettingsPages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

AppSymbol symbolOf(SettingsRecordingItem item) {
    switch (item) {
    case SettingsRecordingItem::general: return AppSymbol::settingsRecordingGeneral;
    case SettingsRecordingItem::capture: return AppSymbol::recordingCapture;
    case SettingsRecordingItem::output: return AppSymbol::recordingOutput;
    }
    return AppSymbol::settingsRecordingGeneral;
}

QLabel* sectionHeader(AppSymbol symbol, const char* key, QWidget* parent, QHBoxLayout*& line) {
    line = new QHBoxLayout();
    auto* icon = new QLabel(parent);
    icon->setPixmap(recordingSymbol(symbol, parent->palette().color(QPalette::Text), QSize(16, 16)));
    line->addWidget(icon);
    auto* title = new QLabel(text(key), parent);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    line->addWidget(title);
    line->addStretch(1);
    return title;
}

QLabel* caption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    return label;
}

} // namespace

// ---- List ----

SettingsRecording::SettingsRecording(SceneViewModel& scene, QWidget* parent) : QListWidget(parent), scene_(scene) {
    setObjectName("settingsRecordingList");
    setAccessibleName(text("COMMON_SETTINGS_RECORDING_TITLE"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (const SettingsRecordingItem item : SettingsItems::allRecordingItems) {
        const QColor tint = palette().color(QPalette::Text);
        auto* row = new QListWidgetItem(QIcon(recordingSymbol(symbolOf(item), tint, QSize(18, 18))),
                                        SettingsItems::title(item), this);
        row->setData(Qt::UserRole, static_cast<int>(item));
    }
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (updating_) return;
        const auto selected = selectedItems();
        scene_.setSettingsRecordingItem(selected.isEmpty() ? std::nullopt
                                                           : std::optional(static_cast<SettingsRecordingItem>(
                                                                 selected.front()->data(Qt::UserRole).toInt())));
    });
    connect(&scene_, &SceneViewModel::settingsRecordingItemChanged, this, &SettingsRecording::showSelection);
    showSelection();
}

void SettingsRecording::showSelection() {
    updating_ = true;
    if (const auto item = scene_.settingsRecordingItem()) {
        setCurrentRow(static_cast<int>(*item));
    } else {
        clearSelection();
    }
    updating_ = false;
}

// ---- General ----

SettingsRecordingGeneral::SettingsRecordingGeneral(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document) {
    setObjectName("settingsRecordingGeneral");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    preventSleep_ = new QCheckBox(text("SETTINGS_PREVENT_SLEEP_LABEL"), this);
    preventSleep_->setObjectName("preventSleepToggle");
    layout->addWidget(preventSleep_);
    preventSleepCaption_ = caption(this);
    preventSleepCaption_->setObjectName("preventSleepCaption");
    layout->addWidget(preventSleepCaption_);
    layout->addSpacing(12);

    auto* active = new FormSection(text("SETTINGS_RECORDING_ACTIVE_SECTION_TITLE"), this);
    dim_ = new QCheckBox(text("SETTINGS_RECORDING_DIM_DISPLAY_LABEL"), this);
    dim_->setObjectName("dimDisplayToggle");
    active->addWidget(dim_);
    stop_ = new SwitchButton(this);
    stop_->setObjectName("stopWhenLowStorageSwitch");
    stop_->setCheckable(true);
    stop_->setAccessibleName(text("SETTINGS_RECORDING_STOP_LOW_STORAGE_LABEL"));
    stopRow_ = new CaptionedRow(text("SETTINGS_RECORDING_STOP_LOW_STORAGE_LABEL"), std::nullopt, true, stop_);
    active->addRow(stopRow_);
    layout->addWidget(active);
    layout->addStretch(1);

    const auto write = [this](auto member, bool value) {
        Recording recording = document_.recording();
        if (recording.*member == value) return;
        recording.*member = value;
        document_.setRecording(std::move(recording));
    };
    connect(preventSleep_, &QCheckBox::clicked, this,
            [write](bool on) { write(&Recording::preventSleepAlways, on); });
    connect(dim_, &QCheckBox::clicked, this, [write](bool on) { write(&Recording::dimDisplay, on); });
    connect(stop_, &QAbstractButton::clicked, this, [write](bool on) { write(&Recording::stopWhenLowStorage, on); });
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsRecordingGeneral::refresh);
    stopShown_ = document_.recording().stopWhenLowStorage;
    refresh();
}

void SettingsRecordingGeneral::refresh() {
    const Recording& recording = document_.recording();
    preventSleep_->setChecked(recording.preventSleepAlways);
    preventSleepCaption_->setText(text(recording.preventSleepAlways ? "SETTINGS_PREVENT_SLEEP_ALWAYS_INFO"
                                                                    : "SETTINGS_PREVENT_SLEEP_RECORDING_INFO"));
    dim_->setChecked(recording.dimDisplay);
    stop_->setChecked(recording.stopWhenLowStorage);
    stopRow_->setCaption(LocalizedStringResource::plain(recording.stopWhenLowStorage
                                                            ? "SETTINGS_RECORDING_STOP_LOW_STORAGE_INFO"
                                                            : "SETTINGS_RECORDING_STOP_LOW_STORAGE_WARNING"));
    // Turning the stop off warns once; the value first shown raises nothing.
    const bool changed = std::exchange(stopShown_, recording.stopWhenLowStorage) != recording.stopWhenLowStorage;
    if (changed && !recording.stopWhenLowStorage)
        scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::stopWhenStorageLow));
}

// ---- Audio section ----

SettingsRecordingAudioCapture::SettingsRecordingAudioCapture(RecordingModel& model, PortableSettings& document,
                                                             DeviceSettings& device, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("settingsRecordingAudioCapture");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* header = nullptr;
    sectionHeader(AppSymbol::recordingAudio, "SETTINGS_RECORDING_AUDIO_SECTION_TITLE", this, header);
    layout->addLayout(header);
    auto* form = new FormSection(QString(), this);
    device_ = new RecordingAudioCaptureDeviceEditor(model.view(), &model, document, device);
    form->addRow(device_);
    layout->addWidget(form);
    progress_ = new QLabel(text("SETTINGS_RECORDING_CHANGES_IN_PROGRESS_INFO"), this);
    progress_->setObjectName("audioChangesInProgressInfo");
    progress_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(progress_);
    connect(&model.view(), &RecordingViewModel::audioChangesInProgressChanged, this,
            &SettingsRecordingAudioCapture::refresh);
    connect(&model.view(), &RecordingViewModel::videoChangesInProgressChanged, this,
            &SettingsRecordingAudioCapture::refresh);
    refresh();
}

void SettingsRecordingAudioCapture::refresh() {
    const auto& view = model_.view();
    device_->setEnabled(!view.videoChangesInProgress() && !view.audioChangesInProgress());
    progress_->setVisible(view.audioChangesInProgress());
}

// ---- Capture sub-page ----

SettingsRecordingCaptureDevices::SettingsRecordingCaptureDevices(RecordingModel& model, PortableSettings& document,
                                                                 DeviceSettings& device, QWidget* parent)
    : QWidget(parent) {
    setObjectName("settingsRecordingCaptureDevices");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    video_ = new SettingsRecordingVideoCapture(model.view(), device, document, &model.frameAnalyzer(), this);
    layout->addWidget(video_);
    audio_ = new SettingsRecordingAudioCapture(model, document, device, this);
    layout->addWidget(audio_);
    layout->addStretch(1);
}

// ---- Detail ----

SettingsRecordingDetail::SettingsRecordingDetail(SceneViewModel& scene, PortableSettings& document,
                                                 RecordingModel* model, DeviceSettings* device, QWidget* parent)
    : QWidget(parent), scene_(scene), document_(document), model_(model), device_(device) {
    setObjectName("settingsRecordingDetail");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("settingsDetailTitle");
    title_->setTextFormat(Qt::PlainText);
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    title_->setFont(heading);
    layout->addWidget(title_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("settingsRecordingScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);
    connect(&scene_, &SceneViewModel::settingsRecordingItemChanged, this, &SettingsRecordingDetail::showItem);
    showItem();
}

SettingsRecordingGeneral* SettingsRecordingDetail::generalPage() const {
    return qobject_cast<SettingsRecordingGeneral*>(current_.data());
}
SettingsRecordingCaptureDevices* SettingsRecordingDetail::capturePage() const {
    return qobject_cast<SettingsRecordingCaptureDevices*>(current_.data());
}
SettingsRecordingOutput* SettingsRecordingDetail::outputPage() const {
    return qobject_cast<SettingsRecordingOutput*>(current_.data());
}

void SettingsRecordingDetail::setFilePicker(FilePicker* picker) {
    filePicker_ = picker;
    if (auto* output = outputPage()) output->setFilePicker(picker);
}

void SettingsRecordingDetail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Left (another page, or the window closed): edit modes and unapplied
    // selections go with the sub-page, which the next showing builds anew.
    if (capturePage()) stale_ = true;
}

void SettingsRecordingDetail::showEvent(QShowEvent* event) {
    if (std::exchange(stale_, false)) showItem();
    QWidget::showEvent(event);
}

void SettingsRecordingDetail::showItem() {
    const auto item = scene_.settingsRecordingItem();
    title_->setText(item ? SettingsItems::title(*item) : text("SETTINGS_RECORDING_NONE_INFO"));
    QWidget* page = nullptr;
    if (!item) {
        auto* none = new QLabel(text("SETTINGS_RECORDING_NONE_INFO"));
        none->setObjectName("settingsRecordingNone");
        none->setAlignment(Qt::AlignCenter);
        page = none;
    } else if (*item == SettingsRecordingItem::general) {
        page = new SettingsRecordingGeneral(scene_, document_);
    } else if (*item == SettingsRecordingItem::capture && model_ && device_) {
        page = new SettingsRecordingCaptureDevices(*model_, document_, *device_);
    } else if (*item == SettingsRecordingItem::output) {
        auto* output = new SettingsRecordingOutput(document_, model_, device_);
        if (filePicker_) output->setFilePicker(filePicker_);
        page = output;
    } else {
        page = new QWidget;
    }
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(4, 4, 12, 4);
    holderLayout->addWidget(page);
    // The old sub-page may be the sender of the change that led here.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(holder);
    current_ = page;
    scroll_->setMinimumWidth(holder->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width());
}

namespace {
const SettingsPages::Registration registration(SettingsRootItem::recording, [](SettingsContext& context,
                                                                              QWidget* parent) {
    return SettingsPageViews{new SettingsRecording(context.scene, parent),
                             new SettingsRecordingDetail(context.scene, context.portableSettings,
                                                         context.recordingModel, context.deviceSettings, parent)};
});
} // namespace

} // namespace kestrin
