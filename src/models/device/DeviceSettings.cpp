#include "models/device/DeviceSettings.h"

#include "models/device/UpdaterSettings.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "foundation/EventStore.h"
#include "foundation/Formatters.h"
#include "foundation/StoredFile.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"
#include "models/device/DeviceLog.h"
#include "models/device/DeviceTexts.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace kestrin {

namespace {

using namespace std::chrono_literals;

// The file is missing: defaults are made, nothing is moved aside.
class SettingsFileMissing : public StoredValueError {
public:
    using StoredValueError::StoredValueError;
};

bool suppressionRequested(const QVariantMap& userInfo) {
    const auto found = userInfo.find(QString::fromLatin1(DeviceSettings::suppressPersistenceKey));
    return found != userInfo.end() && found->typeId() == QMetaType::Bool && found->toBool();
}

QUuid readUUID(const stored::Json& value, const char* key) {
    const auto text = QString::fromStdString(stored::toString(value, key));
    const QUuid uuid = QUuid::fromString(text);
    if (text.size() != 36 || uuid.isNull()) {
        throw StoredValueError(std::string("The value of \"") + key + "\" is not a UUID.");
    }
    return uuid;
}

std::string uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

bool sameURLs(const std::vector<QUrl>& a, const std::vector<QUrl>& b) { return a == b; }

} // namespace

DeviceSettings::DeviceSettings(const RunningBuild& running, QObject* parent)
    : QObject(parent),
      persistDebouncer_(500ms),
      previousVersion_(running.version.value_or(Version{})),
      previousBuild_(running.build.value_or(0)),
      onboardingModel_(OnboardingModel::load()),
      videoConfiguration_(std::make_unique<VideoCaptureDeviceConfiguration>()),
      audioConfiguration_(std::make_unique<AudioCaptureDeviceConfiguration>()),
      estaCID_(QUuid::createUuid()),
      updater_(std::make_unique<UpdaterSettings>()) {
    setBackReferences();
}

DeviceSettings::DeviceSettings(Decoding, const RunningBuild& running)
    : persistDebouncer_(500ms), previousBuild_(running.build.value_or(0)) {}


DeviceSettings::~DeviceSettings() = default;

void DeviceSettings::setBackReferences() {
    updater_->setDeviceSettings(this);
    videoConfiguration_->setDeviceSettings(this);
    audioConfiguration_->setDeviceSettings(this);
}

std::unique_ptr<DeviceSettings> DeviceSettings::decode(const stored::Json& json, const QVariantMap& userInfo,
                                                       const RunningBuild& running) {
    stored::toObject(json, "device settings");
    std::unique_ptr<DeviceSettings> s(new DeviceSettings(Decoding{}, running));
    s->persistenceSuppressed_ = suppressionRequested(userInfo);

    s->needsSave_ = stored::toBool(stored::require(json, "needsSave"), "needsSave");
    s->onboarding_.rawValue =
        static_cast<int>(stored::toInteger(stored::require(json, "onboarding"), "onboarding", 0, INT32_MAX));
    const auto version = Version::parse(stored::toString(stored::require(json, "previousVersion"), "previousVersion"));
    if (!version) {
        throw StoredValueError("The value of \"previousVersion\" is not a version.");
    }
    s->previousVersion_ = *version;
    int storedBuild = 0;
    if (const auto* value = stored::find(json, "previousBuild")) {
        storedBuild = stored::toInt(*value, "previousBuild");
    }
    // A file written by an older build shows what is new instead of the first-launch steps.
    if (!running.build) {
        s->previousBuild_ = storedBuild;
    } else {
        s->previousBuild_ = *running.build;
        if (storedBuild < *running.build) {
            s->onboarding_.insert(Onboarding::newVersion);
            s->onboarding_.remove(Onboarding::firstLaunch);
        }
    }

    s->onboardingModel_ = OnboardingModel::load();
    if (const auto* value = stored::find(json, "portableSettingsDirectory")) {
        s->portableSettingsDirectory_ = storedFileURL(*value, "portableSettingsDirectory");
    }
    s->portableSettingsName_ =
        QString::fromStdString(stored::toString(stored::require(json, "portableSettingsName"), "portableSettingsName"));
    for (const auto& entry : stored::toArray(stored::require(json, "recentDirectories"), "recentDirectories")) {
        s->recentDirectories_.push_back(storedFileURL(entry, "recentDirectories"));
    }

    s->recordingArchiveLegacy_ = stored::require(json, "recordingArchive").get<LegacyFileArchive>();
    const auto* recordingStore = stored::find(json, "recordingArchiveStore");
    s->recordingArchive_ = recordingStore ? recordingStore->get<FileArchive>()
                                          : FileArchive::fromLegacy(s->recordingArchiveLegacy_);
    s->snapshotArchiveLegacy_ = stored::require(json, "snapshotArchive").get<LegacyFileArchive>();
    const auto* snapshotStore = stored::find(json, "snapshotArchiveStore");
    s->snapshotArchive_ =
        snapshotStore ? snapshotStore->get<FileArchive>() : FileArchive::fromLegacy(s->snapshotArchiveLegacy_);
    if (const auto* value = stored::find(json, "cueSnapshotArchive")) {
        s->cueSnapshotArchiveLegacy_ = value->get<LegacyFileArchive>();
    }
    const auto* cueStore = stored::find(json, "cueSnapshotArchiveStore");
    s->cueSnapshotArchive_ =
        cueStore ? cueStore->get<FileArchive>() : FileArchive::fromLegacy(s->cueSnapshotArchiveLegacy_);

    if (const auto* value = stored::find(json, "delayNetwork")) {
        s->delayNetwork_ = stored::toBool(*value, "delayNetwork");
    }
    s->enableFlash_ = stored::toBool(stored::require(json, "enableFlash"), "enableFlash");

    s->videoCaptureDevice_ = stored::require(json, "videoCaptureDevice").get<VideoCaptureDevice>();
    s->videoConfiguration_ = VideoCaptureDeviceConfiguration::decode(json);
    s->audioCaptureDevice_ = stored::require(json, "audioCaptureDevice").get<AudioCaptureDevice>();
    s->audioConfiguration_ = AudioCaptureDeviceConfiguration::decode(json, s->audioCaptureDevice_);

    const auto* calculated = stored::find(json, "audioOffsetIsCalculated");
    if (!(calculated && stored::toBool(*calculated, "audioOffsetIsCalculated"))) {
        if (const auto* value = stored::find(json, "audioOffset")) {
            s->audioOffset_ = stored::toDouble(*value, "audioOffset");
        }
    }
    if (const auto* value = stored::find(json, "sACNCID")) {
        s->estaCID_ = readUUID(*value, "sACNCID");
    } else {
        s->estaCID_ = QUuid::createUuid();
    }
    if (const auto* value = stored::find(json, "updater")) {
        s->updater_ = UpdaterSettings::decode(*value);
    } else {
        s->updater_ = std::make_unique<UpdaterSettings>();
    }
    s->setBackReferences();
    return s;
}

stored::Json DeviceSettings::encode() const {
    stored::Json json = stored::Json::object();
    json["needsSave"] = needsSave_;
    json["onboarding"] = onboarding_.rawValue;
    json["previousVersion"] = previousVersion_.text();
    json["previousBuild"] = previousBuild_;
    if (portableSettingsDirectory_) {
        json["portableSettingsDirectory"] = storedURLText(*portableSettingsDirectory_);
    }
    json["portableSettingsName"] = portableSettingsName_.toStdString();
    stored::Json recent = stored::Json::array();
    for (const auto& url : recentDirectories_) {
        recent.push_back(storedURLText(url));
    }
    json["recentDirectories"] = std::move(recent);
    json["recordingArchive"] = recordingArchiveLegacy_;
    json["snapshotArchive"] = snapshotArchiveLegacy_;
    json["cueSnapshotArchive"] = cueSnapshotArchiveLegacy_;
    json["recordingArchiveStore"] = recordingArchive_;
    json["snapshotArchiveStore"] = snapshotArchive_;
    json["cueSnapshotArchiveStore"] = cueSnapshotArchive_;
    json["delayNetwork"] = delayNetwork_;
    json["enableFlash"] = enableFlash_;
    json["videoCaptureDevice"] = videoCaptureDevice_;
    videoConfiguration_->encode(json);
    json["audioCaptureDevice"] = audioCaptureDevice_;
    audioConfiguration_->encode(json);
    json["audioOffsetIsCalculated"] = audioOffset_ == 0;
    json["audioOffset"] = stored::number(audioOffset_, "audioOffset");
    json["sACNCID"] = uuidText(estaCID_);
    json["updater"] = updater_->encode();
    return json;
}

std::filesystem::path DeviceSettings::settingsFileURL() {
    return supportRootDirectory() / "Device" / "DeviceSettings.dat";
}

std::filesystem::path DeviceSettings::navigationFileURL() {
    return supportRootDirectory() / "Device" / "DeviceNavigation.dat";
}

std::unique_ptr<DeviceSettings> DeviceSettings::read(const std::filesystem::path& from, const QVariantMap& userInfo,
                                                     const RunningBuild& running) {
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, missing))) {
        throw SettingsFileMissing("The file \"" + from.filename().string() + "\" does not exist.");
    }
    // Refused before it can grow memory: too large, too deep, not JSON.
    const stored::Json json = storedfile::readJson(from, storedfile::Limits{});
    try {
        return decode(json, userInfo, running);
    } catch (const nlohmann::json::exception& error) {
        throw StoredValueError(error.what());
    }
}


std::unique_ptr<DeviceSettings> DeviceSettings::load(const RunningBuild& running) {
    const auto root = supportRootDirectory();
    const auto device = root / "Device";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(device, error))) {
        std::filesystem::create_directories(device, error);
        if (error) {
            Log::directoryCreateFailed(device);
        }
    }
    // Obsolete: whatever is there goes. A link is removed itself; what it
    // points to is never touched.
    const auto scripts = root / "Support" / "Scripts";
    if (std::filesystem::exists(std::filesystem::symlink_status(scripts, error))) {
        std::filesystem::remove_all(scripts, error);
    }

    std::unique_ptr<DeviceSettings> settings;
    const auto file = settingsFileURL();
    try {
        settings = read(file, {}, running);
    } catch (const std::exception& failure) {
        const std::string reason = failure.what();
        if (!dynamic_cast<const SettingsFileMissing*>(&failure)) {
            const auto moved = storedfile::moveAside(file);
            const QString movedName = moved ? QString::fromStdString(moved->filename().string()) : QString();
            Log::deviceSettingsUnreadable(moved ? std::optional<std::string>(moved->string()) : std::nullopt, reason);
            postEvent(AppEventSeverity::error, AppEventCategory::system,
                      LocalizedStringResource{"EVENT_MESSAGE_SYSTEM_DEVICE_SETTINGS_UNREADABLE",
                                              QStringLiteral("%@%@"),
                                              {movedName, QString::fromStdString(Log::escaped(reason))}});
        }
        settings = std::make_unique<DeviceSettings>(running);
        if (dynamic_cast<const SettingsFileMissing*>(&failure) || !std::filesystem::exists(file)) {
            Log::deviceSettingsCreated(reason);
        } else {
            // The file could not be moved aside: it stays as it is, and
            // nothing is written over it while this process runs.
            settings->persistenceSuppressed_ = true;
            return settings;
        }
    }
    settings->saveSoon();
    return settings;
}

DeviceSettings& DeviceSettings::shared() {
    static const std::unique_ptr<DeviceSettings> instance = load();
    return *instance;
}

void DeviceSettings::save() {
    std::string data;
    try {
        data = encode().dump();
    } catch (const std::exception& failure) {
        Log::deviceSettingsWriteFailed(failure.what());
        return;
    }
    // A failed save is logged; the previous file stays whole, and the next
    // change schedules another save.
    if (const auto failure = storedfile::writeAtomically(settingsFileURL(), data)) {
        Log::deviceSettingsWriteFailed(*failure);
    }
}

void DeviceSettings::flush() {
    if (persistenceSuppressed_) {
        return;
    }
    persistDebouncer_.cancel();
    save();
}

void DeviceSettings::saveSoon() {
    if (persistenceSuppressed_) {
        return;
    }
    persistDebouncer_.cancel();
    postToMain(this, [this] { save(); });
}

void DeviceSettings::scheduleSave() {
    if (persistenceSuppressed_) {
        return;
    }
    persistDebouncer_.debounce([self = QPointer<DeviceSettings>(this)] {
        if (self) {
            self->save();
        }
    });
}

void DeviceSettings::setCaptureControl(CaptureControl* control) {
    captureControl_ = control;
    if (control) control->setUserAudioOffset(audioOffset_ == 0 ? std::nullopt : std::optional<double>(audioOffset_));
}

template <typename T, typename Signal>
bool DeviceSettings::assign(T& member, const T& value, Signal signal) {
    if (member == value) {
        return false;
    }
    member = value;
    Q_EMIT(this->*signal)();
    return true;
}

void DeviceSettings::setNeedsSave(bool value) {
    if (assign(needsSave_, value, &DeviceSettings::needsSaveChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setPreviousVersion(const Version& value) {
    if (assign(previousVersion_, value, &DeviceSettings::previousVersionChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setPreviousBuild(int value) {
    if (assign(previousBuild_, value, &DeviceSettings::previousBuildChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setOnboarding(Onboarding value) {
    if (assign(onboarding_, value, &DeviceSettings::onboardingChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setPortableSettingsDirectory(const std::optional<QUrl>& value) {
    if (assign(portableSettingsDirectory_, value, &DeviceSettings::portableSettingsDirectoryChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setPortableSettingsName(const QString& value) {
    if (assign(portableSettingsName_, value, &DeviceSettings::portableSettingsNameChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setRecentDirectories(const std::vector<QUrl>& value) {
    if (sameURLs(recentDirectories_, value)) {
        return;
    }
    recentDirectories_ = value;
    Q_EMIT recentDirectoriesChanged();
    scheduleSave();
}

void DeviceSettings::archiveChanged(const char* name, const FileArchive& old, const FileArchive& now,
                                    bool refreshEstimate) {
    scheduleSave();
    Log::settingChanged(name, old.description().toStdString(), now.description().toStdString());
    // Free space is measured on the recording destination's volume.
    if (refreshEstimate) {
        if (auto* model = captureControl()) {
            model->refreshRecordingTimeEstimate();
        }
    }
}

void DeviceSettings::setRecordingArchive(const FileArchive& value) {
    const auto old = recordingArchive_;
    if (assign(recordingArchive_, value, &DeviceSettings::recordingArchiveChanged)) {
        archiveChanged("Recording location", old, value, true);
    }
}

void DeviceSettings::setSnapshotArchive(const FileArchive& value) {
    const auto old = snapshotArchive_;
    if (assign(snapshotArchive_, value, &DeviceSettings::snapshotArchiveChanged)) {
        archiveChanged("Snapshot location", old, value, false);
    }
}

void DeviceSettings::setCueSnapshotArchive(const FileArchive& value) {
    const auto old = cueSnapshotArchive_;
    if (assign(cueSnapshotArchive_, value, &DeviceSettings::cueSnapshotArchiveChanged)) {
        archiveChanged("Cue snapshot location", old, value, false);
    }
}

FileArchive DeviceSettings::archive(FileArchive::Location location) const {
    switch (location) {
    case FileArchive::Location::recording: return recordingArchive_;
    case FileArchive::Location::snapshot: return snapshotArchive_;
    case FileArchive::Location::cueSnapshot: return cueSnapshotArchive_;
    }
    return {};
}

void DeviceSettings::setArchive(FileArchive::Location location, const FileArchive& value) {
    switch (location) {
    case FileArchive::Location::recording: setRecordingArchive(value); break;
    case FileArchive::Location::snapshot: setSnapshotArchive(value); break;
    case FileArchive::Location::cueSnapshot: setCueSnapshotArchive(value); break;
    }
}

void DeviceSettings::setDelayNetwork(bool value) {
    if (assign(delayNetwork_, value, &DeviceSettings::delayNetworkChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setEnableFlash(bool value) {
    if (assign(enableFlash_, value, &DeviceSettings::enableFlashChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setVideoCaptureDevice(const VideoCaptureDevice& value) {
    const auto old = videoCaptureDevice_;
    if (!assign(videoCaptureDevice_, value, &DeviceSettings::videoCaptureDeviceChanged)) {
        return;
    }
    scheduleSave();
    if (old.framework != value.framework || old.uniqueId != value.uniqueId) {
        if (captureControl()) {
            // The switch never runs inside the setter.
            postToMain(this, [this, value] {
                if (auto* model = captureControl()) {
                    model->scheduleVideoCaptureDeviceChange(value);
                }
            });
        }
    } else if (old.options.connection != value.options.connection) {
        if (auto* model = captureControl()) {
            model->changeVideoCaptureDevice(value.options.connection);
        }
    }
}

void DeviceSettings::setVideoCaptureDeviceConfiguration(std::unique_ptr<VideoCaptureDeviceConfiguration> value) {
    if (!value || value.get() == videoConfiguration_.get()) {
        return;
    }
    videoConfiguration_ = std::move(value);
    videoConfiguration_->setDeviceSettings(this);
    Q_EMIT videoCaptureDeviceConfigurationChanged();
}

void DeviceSettings::setAudioCaptureDevice(const AudioCaptureDevice& value) {
    const auto old = audioCaptureDevice_;
    if (!assign(audioCaptureDevice_, value, &DeviceSettings::audioCaptureDeviceChanged)) {
        return;
    }
    audioConfiguration_->selectedDeviceChanged();
    scheduleSave();
    if (old.framework != value.framework || old.uniqueId != value.uniqueId) {
        if (captureControl()) {
            postToMain(this, [this, value] {
                if (auto* model = captureControl()) {
                    model->scheduleAudioCaptureDeviceChange(value);
                }
            });
        }
    } else if (old.options.connection != value.options.connection) {
        if (auto* model = captureControl()) {
            model->changeAudioCaptureDevice(value.options.connection);
        }
    } else if (old.options.channelsPerFrame != value.options.channelsPerFrame) {
        if (auto* model = captureControl()) {
            model->changeAudioCaptureDeviceOptions(value.options.channelsPerFrame);
        }
    }
}

void DeviceSettings::setAudioCaptureDeviceConfiguration(std::unique_ptr<AudioCaptureDeviceConfiguration> value) {
    if (!value || value.get() == audioConfiguration_.get()) {
        return;
    }
    audioConfiguration_ = std::move(value);
    audioConfiguration_->setDeviceSettings(this);
    Q_EMIT audioCaptureDeviceConfigurationChanged();
}

bool DeviceSettings::setAudioOffset(double value) {
    if (!std::isfinite(value)) {
        Log::settingsError("Refused an audio offset that is not a finite number");
        return false;
    }
    if (!assign(audioOffset_, value, &DeviceSettings::audioOffsetChanged)) {
        return true;
    }
    if (auto* model = captureControl()) {
        model->setUserAudioOffset(value == 0 ? std::nullopt : std::optional<double>(value));
    }
    scheduleSave();
    return true;
}

void DeviceSettings::setEstaCID(const QUuid& value) {
    if (assign(estaCID_, value, &DeviceSettings::estaCIDChanged)) {
        scheduleSave();
    }
}

void DeviceSettings::setUpdater(std::unique_ptr<UpdaterSettings> value) {
    if (!value || value.get() == updater_.get()) {
        return;
    }
    updater_ = std::move(value);
    updater_->setDeviceSettings(this);
    Q_EMIT updaterChanged();
}

void DeviceSettings::chooseDirectory(FileArchive::Location location, const FolderChooser& chooser) {
    chooser([self = QPointer<DeviceSettings>(this), location](std::optional<QUrl> folder) {
        if (self && folder) {
            self->applyChosenDirectory(location, *folder);
        }
    });
}

void DeviceSettings::applyChosenDirectory(FileArchive::Location location, const QUrl& folder) {
    auto recent = recentDirectories_;
    const auto found = std::find(recent.begin(), recent.end(), folder);
    if (found != recent.end()) {
        std::rotate(recent.begin(), found, found + 1);
    } else {
        recent.insert(recent.begin(), folder);
    }
    if (recent.size() > 10) {
        recent.resize(10);
    }
    setRecentDirectories(recent);
    setArchive(location, FileArchive::local(folder));
}

void DeviceSettings::applyUpdaterSettings() {
    scheduleSave();
    Q_EMIT updaterSettingsApplied();
}

LocalizedStringResource DeviceSettings::audioOffsetAdvisory() const {
    if (audioOffset_ == 0) {
        return LocalizedStringResource::plain("AUDIO_DELAY_CORRECTION_NONE_ADVISORY");
    }
    const QString text = NumberFormatter::audioDelayCorrection().format(std::fabs(audioOffset_));
    return audioOffset_ > 0 ? Texts::audioDelayCorrectionAheadAdvisory(text)
                            : Texts::audioDelayCorrectionBehindAdvisory(text);
}

} // namespace kestrin
