/*
 * Builds the recording output page: codec and quality pickers, name editor, folder rows and
 * storage monitor. Data runs in a loop: a pick changes a copy of the stored recording, the
 * document is set only if the value differs, and its change signal brings the page back through
 * refresh, which loads the pickers. The folder rows run the same loop against the device settings.
 * Device and model are both optional; without them the page still works, but has fewer rows and
 * fewer reasons to warn. The warning under the audio codec is worked out by a free function from
 * plain values, so it needs no widgets.
 */
#include "views/recording/SettingsRecordingOutput.h"

#include "foundation/AppSymbol.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/capture/CaptureDeviceAudioChannel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/FilePicker.h"
#include "models/recording/Recording.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/FileDialogPicker.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/recording/RecordingNameEditor.h"
#include "views/settings/StorageMonitor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

// The switch has no default, so the return after it serves only a value outside the three
// enumerators, which is then treated as the recording location. The row name function below
// follows the same pattern.
const char* labelKey(FileArchive::Location location) {
    switch (location) {
    case FileArchive::Location::recording: return "FILE_ARCHIVE_RECORDING_LOCATION_LABEL";
    case FileArchive::Location::snapshot: return "FILE_ARCHIVE_SNAPSHOT_LOCATION_LABEL";
    case FileArchive::Location::cueSnapshot: return "FILE_ARCHIVE_CUE_PHOTO_LOCATION_LABEL";
    }
    return "FILE_ARCHIVE_RECORDING_LOCATION_LABEL";
}

const char* rowName(FileArchive::Location location) {
    switch (location) {
    case FileArchive::Location::recording: return "recordingArchiveRow";
    case FileArchive::Location::snapshot: return "snapshotArchiveRow";
    case FileArchive::Location::cueSnapshot: return "cueSnapshotArchiveRow";
    }
    return "recordingArchiveRow";
}

// Selects the item whose data equals the value cast to int, so it works only for pickers filled
// with int data. A value that has no item gives index -1, which leaves the picker blank instead of
// showing a wrong choice.
template <class T>
void select(QComboBox& picker, const T& value) {
    // Keeps a refresh from emitting index changes as if the selection had been made in the picker.
    const QSignalBlocker blocker(&picker);
    picker.setCurrentIndex(picker.findData(static_cast<int>(value)));
}

} // namespace

// Checks run from worst to mildest and the first match wins. An empty rateSupported means unknown
// and raises no rate warning, because only an explicit false compares equal to false. For example,
// AAC with 9 channels and a rejected rate gives the multiple issues text; with the rate accepted
// or unknown it gives the channel limit text, and linear PCM with 9 channels gives nothing.
std::optional<AudioCodecAdvisory> audioCodecAdvisory(RecordingAudioCodec codec, std::optional<bool> rateSupported,
                                                     std::int64_t enabledChannels) {
    const bool aac = codec == RecordingAudioCodec::aac;
    // The limit is inclusive: 8 channels pass for AAC and 256 for the other codec.
    const std::int64_t limit = aac ? 8 : 256;
    if (rateSupported == false) {
        if (enabledChannels > limit)
            return AudioCodecAdvisory{LocalizedStringResource::plain("SETTINGS_RECORDING_AUDIO_MULTIPLE_ISSUES_WARNING"),
                                      false};
        return AudioCodecAdvisory{
            LocalizedStringResource::plain("SETTINGS_RECORDING_AUDIO_FORMAT_CODEC_INCOMPATIBLE_WARNING"), false};
    }
    if (enabledChannels > limit)
        return AudioCodecAdvisory{Texts::settingsRecordingAudioChannelUnsupportedAdvisory(displayName(codec), limit),
                                  false};
    // Must come after the limit check, since 9 AAC channels would match here too. What remains is
    // 6 to 8 channels, which is an advisory with isValid true: the caption shows, but the row is
    // not marked invalid.
    if (aac && enabledChannels >= 6)
        return AudioCodecAdvisory{
            LocalizedStringResource::plain("SETTINGS_RECORDING_AUDIO_CHANNEL_AAC_BAND_LIMITED_ADVISORY"), true};
    return std::nullopt;
}

// ---- Storage locations ----

FileArchiveLocationRow::FileArchiveLocationRow(DeviceSettings& device, FileArchive::Location location, QWidget* parent)
    : FormRow(text(labelKey(location)), parent), device_(device), location_(location) {
    setObjectName(rowName(location));
    control_ = new QWidget(this);
    auto* layout = new QHBoxLayout(control_);
    layout->setContentsMargins(0, 0, 0, 0);
    picker_ = new QComboBox(control_);
    picker_->setObjectName("archivePicker");
    picker_->setAccessibleName(text("FILE_ARCHIVE_LOCAL_LOCATION_LABEL"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(18);
    layout->addWidget(picker_, 1);
    choose_ = new QToolButton(control_);
    choose_->setObjectName("archiveChooseButton");
    choose_->setAutoRaise(true);
    choose_->setAccessibleName(text("FILE_ARCHIVE_CHOOSE_FOLDER_BUTTON_TITLE"));
    choose_->setToolTip(choose_->accessibleName());
    // The symbol in the button's own text colour: no tint.
    choose_->setIcon(QIcon(recordingSymbol(AppSymbol::commonFolderNew,
                                           palette().color(QPalette::Active, QPalette::ButtonText), QSize(16, 16))));
    layout->addWidget(choose_);
    setContent(control_);
    // The activated signal comes from user interaction only, so filling the picker in refresh
    // never lands here. The default entry carries no data, and that null is what maps it to a
    // local archive without a directory. Picking the entry already in force writes nothing.
    connect(picker_, &QComboBox::activated, this, [this](int row) {
        const QVariant data = picker_->itemData(row);
        const FileArchive chosen =
            data.isNull() ? FileArchive::local(std::nullopt) : FileArchive::local(QUrl(data.toString()));
        if (chosen != device_.archive(location_)) device_.setArchive(location_, chosen);
    });
    connect(choose_, &QToolButton::clicked, this, &FileArchiveLocationRow::chooseFolder);
    // Each location has its own change signal, so a row follows only its own archive. The list of
    // recent folders is shared, so every row also listens to that below.
    const auto signal = location == FileArchive::Location::recording  ? &DeviceSettings::recordingArchiveChanged
                        : location == FileArchive::Location::snapshot ? &DeviceSettings::snapshotArchiveChanged
                                                                      : &DeviceSettings::cueSnapshotArchiveChanged;
    refreshOn(&device_, signal);
    refreshOn(&device_, &DeviceSettings::recentDirectoriesChanged);
    refresh();
}

// Uses the picker set from outside if there is one. Otherwise it creates a file dialog picker on
// first use and keeps it, so later clicks reuse the same object.
void FileArchiveLocationRow::chooseFolder() {
    if (!filePicker_) {
        if (!ownPicker_) ownPicker_ = std::make_unique<FileDialogPicker>();
        filePicker_ = ownPicker_.get();
    }
    // Started after the click returns; the outcome arrives through the settings.
    QTimer::singleShot(0, this, [this] {
        // Read when the timer runs, then captured by value, so the inner callback does not reach
        // back into the row for it.
        FilePicker* picker = filePicker_;
        device_.chooseDirectory(location_, [picker](std::function<void(std::optional<QUrl>)> done) {
            Panels::recordDirectory(*picker, [done = std::move(done)](PanelResult result) {
                if (const auto* url = std::get_if<QUrl>(&result)) {
                    done(*url);
                } else {
                    // Any result other than a URL is still reported, as an empty optional, so the
                    // settings get an answer on both paths.
                    done(std::nullopt);
                }
            });
        });
    });
}

// Rebuilds the list from the settings each time instead of patching it. The control is hidden for
// an archive that is not local, while the row's label stays.
void FileArchiveLocationRow::refresh() {
    const FileArchive archive = device_.archive(location_);
    control_->setVisible(archive.kind == FileArchive::Kind::local);
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    picker_->addItem(text("FILE_ARCHIVE_LOCAL_LOCATION_DEFAULT"));
    // Index 0 is the default entry and stands for a local archive without a directory. The start
    // value -1 covers the rest: it stays if the archive is not local or its directory is not among
    // the recent folders. With recent folders A and B and the archive set to B, the count is 3
    // once B is added, so index 2 is selected.
    int current = archive.kind == FileArchive::Kind::local && !archive.directory ? 0 : -1;
    for (const QUrl& folder : device_.recentDirectories()) {
        // The user sees the local path, while the data keeps the full URL string, from which the
        // activated handler builds the QUrl again.
        picker_->addItem(folder.toLocalFile(), folder.toString());
        if (archive.kind == FileArchive::Kind::local && archive.directory && *archive.directory == folder)
            current = picker_->count() - 1;
    }
    picker_->setCurrentIndex(current);
}

// ---- Page ----

SettingsRecordingOutput::SettingsRecordingOutput(PortableSettings& document, RecordingModel* model,
                                                 DeviceSettings* device, QWidget* parent)
    : QWidget(parent), document_(document), model_(model), device_(device) {
    setObjectName("settingsRecordingOutput");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* video = new FormSection(QString(), this);
    videoCodec_ = new QComboBox(this);
    videoCodec_->setObjectName("videoCodecPicker");
    // The enum value is stored as int because both the pick handler and the select helper read it
    // back in that form.
    for (const RecordingVideoCodec codec : allRecordingVideoCodecs()) videoCodec_->addItem(displayName(codec), int(codec));
    video->addRow(new AdaptiveLabeledContent(text("SETTINGS_RECORDING_VIDEO_CODEC_LABEL"), videoCodec_));
    quality_ = new QComboBox(this);
    quality_->setObjectName("qualityPicker");
    for (const RecordingQuality quality : allRecordingQualities())
        quality_->addItem(label(quality).resolved(), int(quality));
    qualityRow_ = new AdaptiveLabeledContent(text("SETTINGS_RECORDING_VIDEO_QUALITY_LABEL"), quality_);
    video->addRow(qualityRow_);
    layout->addWidget(video);

    auto* audio = new FormSection(QString(), this);
    audioCodec_ = new QComboBox(this);
    audioCodec_->setObjectName("audioCodecPicker");
    for (const RecordingAudioCodec codec : {RecordingAudioCodec::aac, RecordingAudioCodec::linearPCM})
        audioCodec_->addItem(displayName(codec), int(codec));
    audioRow_ = new CaptionedRow(text("SETTINGS_RECORDING_AUDIO_CODEC_LABEL"), std::nullopt, true, audioCodec_);
    audio->addRow(audioRow_);
    layout->addWidget(audio);

    // Only a pick writes; equal picks change nothing.
    connect(videoCodec_, &QComboBox::activated, this, [this](int row) {
        const auto codec = static_cast<RecordingVideoCodec>(videoCodec_->itemData(row).toInt());
        // std::exchange stores the new codec and returns the old one, so the lambda both makes the
        // change and reports whether there was one. With H.264 stored, picking HEVC returns true
        // and is written; picking HEVC again returns false.
        write([&](Recording& r) { return std::exchange(r.videoCodec, codec) != codec; });
    });
    connect(quality_, &QComboBox::activated, this, [this](int row) {
        const auto quality = static_cast<RecordingQuality>(quality_->itemData(row).toInt());
        write([&](Recording& r) { return std::exchange(r.quality, quality) != quality; });
    });
    connect(audioCodec_, &QComboBox::activated, this, [this](int row) {
        const auto codec = static_cast<RecordingAudioCodec>(audioCodec_->itemData(row).toInt());
        write([&](Recording& r) { return std::exchange(r.audioCodec, codec) != codec; });
    });

    auto* namesSection = new FormSection(QString(), this);
    names_ = new RecordingNameEditorHorizontal(document_, namesSection);
    namesSection->addWidget(names_);
    layout->addWidget(namesSection);

    // Folder rows exist only when there are device settings to read and write, so code that uses
    // the row array must expect null entries.
    if (device_) {
        auto* archives = new FormSection(QString(), this);
        for (const auto location : {FileArchive::Location::recording, FileArchive::Location::snapshot,
                                    FileArchive::Location::cueSnapshot}) {
            // The location's enum value is the array index, and archiveRow looks rows up the same
            // way.
            archives_[int(location)] = new FileArchiveLocationRow(*device_, location);
            archives->addRow(archives_[int(location)]);
        }
        layout->addWidget(archives);
    }
    auto* storageSection = new FormSection(text("SETTINGS_RECORDING_STORAGE_SECTION_TITLE"), this);
    storage_ = new StorageMonitor(model_ ? model_->storage() : nullptr, storageSection);
    storageSection->addWidget(storage_);
    layout->addWidget(storageSection);
    layout->addStretch(1);

    // The connections below cover the inputs of refresh: the recording, the capture device and its
    // channel settings, and the model's observed format, channels and device list. An input added
    // to refresh needs its signal here, or the warning goes stale.
    connect(&document_, &PortableSettings::recordingChanged, this, &SettingsRecordingOutput::refresh);
    if (device_) {
        connect(device_, &DeviceSettings::audioCaptureDeviceChanged, this, &SettingsRecordingOutput::refresh);
        connect(&device_->audioCaptureDeviceConfiguration(), &AudioCaptureDeviceConfiguration::settingsByDeviceChanged,
                this, &SettingsRecordingOutput::refresh);
    }
    if (model_) {
        connect(&model_->screenMirror(), &RecordingScreenMirror::activeAudioCaptureFormatChanged, this,
                &SettingsRecordingOutput::refresh);
        connect(&model_->view(), &RecordingViewModel::didObserveAudioChannelsChanged, this,
                &SettingsRecordingOutput::refresh);
        connect(&model_->view(), &RecordingViewModel::audioCaptureDevicesListChanged, this,
                &SettingsRecordingOutput::refresh);
    }
    // Comes last because refresh dereferences the pickers and rows created above.
    refresh();
}

FileArchiveLocationRow* SettingsRecordingOutput::archiveRow(FileArchive::Location location) const {
    return archives_[int(location)];
}

void SettingsRecordingOutput::setFilePicker(FilePicker* picker) {
    for (auto* row : archives_) {
        if (row) row->setFilePicker(picker);
    }
}

// Edits a copy and stores it only if the callback returns true, so an unchanged recording is not
// set again. Callbacks must therefore report honestly whether they altered anything.
void SettingsRecordingOutput::write(const std::function<bool(Recording&)>& change) {
    Recording recording = document_.recording();
    if (change(recording)) document_.setRecording(std::move(recording));
}

void SettingsRecordingOutput::refresh() {
    const Recording& recording = document_.recording();
    select(*videoCodec_, recording.videoCodec);
    select(*quality_, recording.quality);
    select(*audioCodec_, recording.audioCodec);
    // Hides the quality row for other codecs but leaves the stored quality alone, so it is still
    // there when H.264 or HEVC is picked again.
    qualityRow_->setVisible(recording.videoCodec == RecordingVideoCodec::h264 ||
                            recording.videoCodec == RecordingVideoCodec::hevc);
    // Without a device the rate stays unknown and the count 0, which yields no advisory. With a
    // device but no model the rate is still unknown, so only the channel count can raise one.
    std::optional<bool> rate;
    std::int64_t count = 0;
    if (device_) {
        const AudioCaptureDevice stored = device_->audioCaptureDevice();
        if (model_) rate = model_->writerStart().audioCodecSupportsDeviceSampleRate(stored, recording.audioCodec);
        std::vector<CaptureDeviceAudioChannel> channels;
        if (model_ && model_->view().didObserveAudioChannels()) {
            const auto settings = device_->audioCaptureDeviceConfiguration().currentSettings();
            // Clamped at both ends before it is used as an iterator offset. The max with 0 must
            // precede the cast, since a negative count would become a huge unsigned number. With 2
            // delivered and 8 retained channels only the first 2 are passed on; with 8 delivered
            // and 2 retained, both retained ones are.
            const auto delivered = std::min<std::size_t>(std::size_t(std::max(0, settings.deliveredChannelCount)),
                                                         settings.retainedChannels.size());
            channels.assign(settings.retainedChannels.begin(),
                            settings.retainedChannels.begin() + std::ptrdiff_t(delivered));
        }
        count = AudioDeviceChannelSettings::enabledChannelCount(channels, stored.options.channelsPerFrame);
    }
    const auto advisory = audioCodecAdvisory(recording.audioCodec, rate, count);
    audioRow_->setCaption(advisory ? std::optional(advisory->text) : std::nullopt);
    // Set apart from the caption because an advisory may carry text and still be valid.
    audioRow_->setValid(!advisory || advisory->isValid);
}

} // namespace kestrin
