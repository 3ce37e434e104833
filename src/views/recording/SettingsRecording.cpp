#include "views/recording/SettingsRecording.h"

#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsItemsCoding.h"
#include "app/ui/SettingsViewAlert.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingSettingsDocument.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioDelayCorrection.h"
#include "views/capture/CaptureDeviceEditors.h"
#include "views/common/AccentCheckBox.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"
#include "views/forms/FormRow.h"
#include "views/forms/Stepper.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/recording/ChangesInProgressInfo.h"
#include "views/recording/SectionEditKeys.h"
#include "views/recording/SettingsRecordingOutput.h"
#include "views/recording/SettingsRecordingVideoCapture.h"
#include "views/settings/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QPixmap rowSymbol(SettingsRecordingItem item, const QColor& tint, QSize size) {
    switch (item) {
    case SettingsRecordingItem::general: return recordingSymbol(AppSymbol::settingsRecordingGeneral, tint, size);
    case SettingsRecordingItem::capture: return recordingSymbol(AppSymbol::recordingCapture, tint, size);
    // The output row shows the filled record circle, not the output tray.
    case SettingsRecordingItem::output: return ConnectionStatusStyle::symbol("record.circle.fill", tint, size);
    }
    return recordingSymbol(AppSymbol::settingsRecordingGeneral, tint, size);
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
    TextStyle::apply(*label, TextStyle::Style::caption);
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
        auto* row = new QListWidgetItem(QIcon(rowSymbol(item, tint, QSize(18, 18))),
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
    // Outside any titled section, at the form's own inset.
    auto* always = new FormSection(QString(), this);
    preventSleep_ = new AccentCheckBox(text("SETTINGS_PREVENT_SLEEP_LABEL"), this);
    preventSleep_->setObjectName("preventSleepToggle");
    always->addWidget(preventSleep_);
    preventSleepCaption_ = caption(this);
    preventSleepCaption_->setObjectName("preventSleepCaption");
    always->addWidget(preventSleepCaption_);
    layout->addWidget(always);

    auto* active = new FormSection(text("SETTINGS_RECORDING_ACTIVE_SECTION_TITLE"), this);
    dim_ = new AccentCheckBox(text("SETTINGS_RECORDING_DIM_DISPLAY_LABEL"), this);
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
    // Only the operator's own change warns: a show opened with the stop
    // already off is no edit.
    connect(stop_, &QAbstractButton::clicked, this, [this, write](bool on) {
        const bool before = document_.recording().stopWhenLowStorage;
        write(&Recording::stopWhenLowStorage, on);
        if (before != on && !document_.recording().stopWhenLowStorage)
            scene_.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::stopWhenStorageLow));
    });
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsRecordingGeneral::refresh);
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
}

// ---- Audio section ----

SettingsRecordingAudioCapture::SettingsRecordingAudioCapture(RecordingModel& model, PortableSettings& document,
                                                             DeviceSettings& device, SceneViewModel& scene,
                                                             QScrollArea* scroll, QWidget* parent)
    : QWidget(parent), model_(model), document_(document) {
    setObjectName("settingsRecordingAudioCapture");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* header = nullptr;
    sectionHeader(AppSymbol::recordingAudio, "SETTINGS_RECORDING_AUDIO_SECTION_TITLE", this, header);
    layout->addLayout(header);
    auto* form = new FormSection(QString(), this);
    device_ = new RecordingAudioCaptureDeviceEditor(model.view(), &model, document, device);
    form->addRow(device_);

    // The format block: the rate, then the bit depth with its codec caption.
    auto* rate = new QWidget(this);
    auto* rateLayout = new QHBoxLayout(rate);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    rateValue_ = new QLabel(rate);
    rateValue_->setObjectName("sampleRateValue");
    rateValue_->setTextFormat(Qt::PlainText);
    ratePicker_ = new QComboBox(rate);
    ratePicker_->setObjectName("sampleRatePicker");
    ratePicker_->setAccessibleName(text("SETTINGS_RECORDING_SAMPLE_RATE_LABEL"));
    rateLayout->addWidget(rateValue_);
    rateLayout->addWidget(ratePicker_);
    rateLayout->addStretch(1);
    rateRow_ = new AdaptiveLabeledContent(text("SETTINGS_RECORDING_SAMPLE_RATE_LABEL"), rate);
    form->addRow(rateRow_);
    auto* depth = new QWidget(this);
    auto* depthLayout = new QVBoxLayout(depth);
    depthLayout->setContentsMargins(0, 0, 0, 0);
    auto* depthLine = new QHBoxLayout();
    depthValue_ = new QLabel(depth);
    depthValue_->setObjectName("bitDepthValue");
    depthValue_->setTextFormat(Qt::PlainText);
    depthPicker_ = new QComboBox(depth);
    depthPicker_->setObjectName("bitDepthPicker");
    depthPicker_->setAccessibleName(text("SETTINGS_RECORDING_BIT_DEPTH_LABEL"));
    depthLine->addWidget(depthValue_);
    depthLine->addWidget(depthPicker_);
    depthLine->addStretch(1);
    depthLayout->addLayout(depthLine);
    depthCaption_ = caption(depth);
    depthCaption_->setObjectName("bitDepthCaption");
    depthLayout->addWidget(depthCaption_);
    depthRow_ = new AdaptiveLabeledContent(text("SETTINGS_RECORDING_BIT_DEPTH_LABEL"), depth);
    form->addRow(depthRow_);

    channels_ = new AudioChannelsSection({scene, model.view(), model.audioChannels().audioPreview(), &device, scroll}, this);
    form->addWidget(channels_);

    layout_ = new SwitchButton(this);
    layout_->setObjectName("assignChannelLayoutSwitch");
    layout_->setCheckable(true);
    layout_->setAccessibleName(text("SETTINGS_RECORDING_ASSIGN_AUDIO_CHANNEL_LAYOUT_LABEL"));
    layoutRow_ = new CaptionedRow(text("SETTINGS_RECORDING_ASSIGN_AUDIO_CHANNEL_LAYOUT_LABEL"),
                                  LocalizedStringResource::plain("SETTINGS_RECORDING_ASSIGN_AUDIO_CHANNEL_LAYOUT_INFO"),
                                  true, layout_);
    form->addRow(layoutRow_);
    delay_ = new AudioDelayCorrection(device);
    form->addRow(delay_);
    layout->addWidget(form);

    progress_ = new ChangesInProgressInfo(model_.view(), [this] { return model_.view().audioChangesInProgress(); }, this);
    progress_->setObjectName("audioChangesInProgressInfo");
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("COMMON_CANCEL_BUTTON_TITLE"), this);
    cancel_->setObjectName("audioCancelButton");
    reset_ = new QPushButton(text("SETTINGS_RECORDING_RESET_BUTTON_TITLE"), this);
    reset_->setObjectName("audioResetButton");
    edit_ = new QPushButton(this);
    edit_->setObjectName("audioEditButton");
    buttons->addWidget(cancel_);
    buttons->addWidget(reset_);
    buttons->addWidget(edit_);
    layout->addLayout(buttons);

    auto& view = model_.view();
    connect(ratePicker_, &QComboBox::activated, this, [this](int row) {
        const int index = ratePicker_->itemData(row).toInt();
        if (index >= 0 && std::size_t(index) < rates_.size()) model_.view().setAudioSelectedSampleRate(rates_[index]);
    });
    connect(depthPicker_, &QComboBox::activated, this, [this](int row) {
        const int index = depthPicker_->itemData(row).toInt();
        if (index >= 0 && std::size_t(index) < depths_.size()) model_.view().setAudioSelectedBitDepth(depths_[index]);
    });
    connect(layout_, &QAbstractButton::clicked, this, [this](bool on) {
        Recording recording = document_.recording();
        if (recording.assignAudioChannelLayout == on) return;
        recording.assignAudioChannelLayout = on;
        document_.setRecording(std::move(recording));
    });
    connect(edit_, &QPushButton::clicked, this, [this] { editing_ ? apply() : edit(); });
    connect(cancel_, &QPushButton::clicked, this, &SettingsRecordingAudioCapture::cancel);
    connect(reset_, &QPushButton::clicked, this, &SettingsRecordingAudioCapture::reset);
    new SectionEditKeys(*this, [this] { return editing_; }, *edit_, *cancel_, [this] { cancel(); });
    for (auto signal : {&RecordingViewModel::audioChangesInProgressChanged, &RecordingViewModel::videoChangesInProgressChanged,
                        &RecordingViewModel::activeAudioCaptureDeviceChanged,
                        &RecordingViewModel::activeAudioCaptureSampleRateChanged,
                        &RecordingViewModel::activeAudioCaptureBitDepthChanged,
                        &RecordingViewModel::audioSelectedSampleRateChanged,
                        &RecordingViewModel::audioSelectedBitDepthChanged}) {
        connect(&view, signal, this, &SettingsRecordingAudioCapture::refresh);
    }
    connect(&view, &RecordingViewModel::recordingButtonStateChanged, this, &SettingsRecordingAudioCapture::refresh);
    connect(&view, &RecordingViewModel::audioChangesInProgressChanged, progress_, &ChangesInProgressInfo::follow);
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsRecordingAudioCapture::refresh);
    refresh();
}

void SettingsRecordingAudioCapture::edit() {
    model_.view().loadAudioSelections(document_.recording());
    setEditing(true);
}

void SettingsRecordingAudioCapture::apply() {
    model_.view().applyAudioSelectedFormat(document_.recording());
    setEditing(false);
}

void SettingsRecordingAudioCapture::cancel() { setEditing(false); }

void SettingsRecordingAudioCapture::reset() {
    // Also with nothing stored the source is asked for its own format again.
    if (auto* target = model_.view().recordingSettingsDocument()) target->clearAudioFormat();
    setEditing(false);
}

void SettingsRecordingAudioCapture::setEditing(bool editing) {
    editing_ = editing;
    refresh();
}

void SettingsRecordingAudioCapture::refresh() {
    const auto& view = model_.view();
    const Recording& recording = document_.recording();
    const bool busy = view.videoChangesInProgress() || view.audioChangesInProgress();
    // While recording the section takes no input (the window's lock), but
    // the source's info and options still open.
    const bool locked = view.recordingButtonState() != RecordButtonState::stopped;
    device_->setEnabled(!busy && !editing_);
    device_->picker()->setEnabled(!locked);
    rateRow_->setEnabled(!busy && !locked);
    depthRow_->setEnabled(!busy && !locked);
    channels_->setEnabled(!busy && !editing_ && !locked);
    layoutRow_->setEnabled(!locked);
    // A shift changed mid-file could send the sound's times backwards: the
    // delay takes effect at a start, so it is held while a recording is busy.
    delay_->setEnabled(!busy && !editing_ && !locked);
    const QString marker = recording.audioFormat ? QStringLiteral("*") : QString();
    const auto& active = view.activeAudioCaptureDevice();

    rateValue_->setVisible(!editing_);
    rateValue_->setText((view.activeAudioCaptureSampleRate() ? view.activeAudioCaptureSampleRate()->label()
                                                            : QStringLiteral("- Hz")) +
                        marker);
    rates_.clear();
    {
        const QSignalBlocker blocker(ratePicker_);
        ratePicker_->clear();
        const bool offered = editing_ && active && active->sampleRates;
        ratePicker_->setVisible(offered);
        if (offered) {
            const SampleRate selected = view.audioSelectedSampleRate();
            const auto& list = *active->sampleRates;
            if (std::find(list.begin(), list.end(), selected) == list.end()) {
                rates_.push_back(selected);
                ratePicker_->addItem(Texts::settingsRecordingCommonSelectionMissingLabel(selected.label()).resolved(), 0);
            }
            for (const SampleRate& r : list) {
                ratePicker_->addItem(r.label(), int(rates_.size()));
                rates_.push_back(r);
            }
            const auto at = std::find(rates_.begin(), rates_.end(), selected);
            ratePicker_->setCurrentIndex(at == rates_.end() ? -1 : int(at - rates_.begin()));
        }
    }

    depthValue_->setVisible(!editing_);
    depthValue_->setText((view.activeAudioCaptureBitDepth() ? view.activeAudioCaptureBitDepth()->label()
                                                            : QStringLiteral("-")) +
                         marker);
    depths_.clear();
    {
        const QSignalBlocker blocker(depthPicker_);
        depthPicker_->clear();
        const auto offered = editing_ && active ? active->bitDepths(view.audioSelectedSampleRate().rawValue) : std::nullopt;
        depthPicker_->setVisible(offered.has_value());
        if (offered) {
            const BitDepth selected = view.audioSelectedBitDepth();
            if (std::find(offered->begin(), offered->end(), selected) == offered->end()) {
                depths_.push_back(selected);
                depthPicker_->addItem(Texts::settingsRecordingCommonSelectionMissingLabel(selected.label()).resolved(), 0);
            }
            for (const BitDepth& d : *offered) {
                depthPicker_->addItem(d.label(), int(depths_.size()));
                depths_.push_back(d);
            }
            const auto at = std::find(depths_.begin(), depths_.end(), selected);
            depthPicker_->setCurrentIndex(at == depths_.end() ? -1 : int(at - depths_.begin()));
        }
    }
    depthCaption_->setText(recording.audioCodec == RecordingAudioCodec::linearPCM
                               ? Texts::settingsRecordingBitDepthCodecCompatibleInfo(QStringLiteral("Linear PCM")).resolved()
                               : Texts::settingsRecordingBitDepthCodecIncompatibleWarning(QStringLiteral("AAC")).resolved());
    layout_->setChecked(recording.assignAudioChannelLayout);

    cancel_->setVisible(editing_);
    reset_->setVisible(editing_);
    cancel_->setEnabled(!locked);
    reset_->setEnabled(!locked);
    edit_->setText(text(editing_ ? "SETTINGS_RECORDING_APPLY_BUTTON_TITLE" : "SETTINGS_RECORDING_ADVANCED_EDIT_BUTTON_TITLE"));
    edit_->setDefault(editing_);
    // A reconfiguration does not stop this section's edit button.
    edit_->setEnabled(!locked && (editing_ ? view.isAudioSelectedSampleRateSupported() &&
                                                    view.isAudioSelectedFormatSupported()
                                              : active && active->supportsFormats));
}

// ---- Capture sub-page ----

SettingsRecordingCaptureDevices::SettingsRecordingCaptureDevices(RecordingModel& model, PortableSettings& document,
                                                                 DeviceSettings& device, SceneViewModel& scene,
                                                                 QScrollArea* scroll, QWidget* parent)
    : QWidget(parent) {
    setObjectName("settingsRecordingCaptureDevices");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    video_ = new SettingsRecordingVideoCapture(model.view(), device, document, &model.frameAnalyzer(), this);
    layout->addWidget(video_);
    audio_ = new SettingsRecordingAudioCapture(model, document, device, scene, scroll, this);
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
    // Another show brings its own recording settings: the sub-page is made
    // anew on them, and an edit open on the previous show's goes with it.
    connect(&document_, &PortableSettings::loadingShowChanged, this, [this] {
        if (!document_.loadingShow()) showItem();
    });
    if (model_)
        connect(&model_->view(), &RecordingViewModel::recordingButtonStateChanged, this,
                &SettingsRecordingDetail::lockWhileRecording);
    showItem();
}

void SettingsRecordingDetail::lockWhileRecording() {
    if (!current_) return;
    // The capture sections take no input while recording by themselves, all
    // but the sources' info and options, whose popovers open with their
    // contents disabled; every other sub-page is disabled whole.
    const bool recording = model_ && model_->view().recordingButtonState() != RecordButtonState::stopped;
    current_->setEnabled(capturePage() || !recording);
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
        // A plain row of the form, at the inset of the sub-pages' rows.
        none->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        none->setContentsMargins(12, 8, 12, 8);
        page = none;
    } else if (*item == SettingsRecordingItem::general) {
        page = new SettingsRecordingGeneral(scene_, document_);
    } else if (*item == SettingsRecordingItem::capture && model_ && device_) {
        page = new SettingsRecordingCaptureDevices(*model_, document_, *device_, scene_, scroll_);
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
    lockWhileRecording();
    scroll_->setMinimumWidth(holder->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width());
}

namespace {
const SettingsPages::Registration registration(SettingsRootItem::recording, [](SettingsContext& context,
                                                                              QWidget* parent) {
    return SettingsPageViews{
        SettingsPages::titledList(SettingsRootItem::recording, new SettingsRecording(context.scene), parent),
        new SettingsRecordingDetail(context.scene, context.portableSettings, context.recordingModel,
                                    context.deviceSettings, parent),
        true};
});
} // namespace

} // namespace kestrin
