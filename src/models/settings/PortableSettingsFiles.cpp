// The show's document files: export (save, save as, the support bundle),
// import and a new document.
#include "models/settings/PortableSettings.h"

#include "models/settings/DocumentArchive.h"
#include "models/settings/SettingsLog.h"
#include "models/settings/SettingsTexts.h"
#include "models/settings/Versioning.h"

#include "foundation/EventStore.h"
#include "foundation/Log.h"
#include "foundation/LogText.h"
#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/LayoutLog.h"
#include "models/recording/RecordingSettingsTarget.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <system_error>

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Removes every entry of the folder; links are removed, never followed.
std::optional<std::string> emptyFolder(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return ec.message();
    // Entries are gathered before the first removal, so the folder does not change under the
    // iterator.
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return ec.message();
        entries.push_back(it->path());
    }
    for (const auto& entry : entries) fs::remove_all(entry, ec);
    return std::nullopt;
}

// Puts the staged images in place of the document's: the old folder is kept
// until the new one is in, and put back when that fails.
std::optional<std::string> swapImages(const fs::path& staged, const fs::path& images, const fs::path& previous) {
    // All three paths are expected on one file system, since a rename does not carry a folder
    // across to another. A result of none means the staged folder is in place; otherwise the text
    // of the step that failed is returned.
    std::error_code ec;
    // A folder left over from an earlier swap would make the rename onto this name fail.
    fs::remove_all(previous, ec);
    if (fs::exists(images, ec)) {
        fs::rename(images, previous, ec);
        if (ec) return ec.message();
    }
    fs::rename(staged, images, ec);
    if (ec) {
        // The way back has its own error code, so the message returned is that of the failed swap.
        // With no old folder there is nothing to put back, and this rename's error is ignored.
        std::error_code back;
        fs::rename(previous, images, back);
        return ec.message();
    }
    fs::remove_all(previous, ec);
    return std::nullopt;
}

// Only regular files stay in the unpacked images folder: a link there would
// be read later and packed into exports.
std::optional<std::string> keepRegularImages(const fs::path& folder) {
    std::error_code ec;
    // A document without pictures still gets an empty folder, because swapImages() needs something
    // to rename into place.
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        return ec ? std::optional<std::string>(ec.message()) : std::nullopt;
    }
    // symlink_status() looks at the link itself, so a link to a picture is refused although its
    // target is a regular file. Subfolders are refused too, and go with their contents.
    std::vector<fs::path> refused;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!fs::is_regular_file(fs::symlink_status(it->path()))) refused.push_back(it->path());
    if (ec) return ec.message();
    for (const auto& entry : refused) fs::remove_all(entry, ec);
    return std::nullopt;
}

// Carries the message of a helper that returns its failure as text into the handlers of
// finishImport(), where it is logged like any other exception that is not about versions.
class ImportFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// Gives the name the document is really written under. An extension that differs only in case is
// normalised, and any other is kept as part of the name: "Tour.KESTRIN" becomes "Tour.kestrin",
// "Tour.v2" becomes "Tour.v2.kestrin".
fs::path PortableSettings::documentFileTarget(const fs::path& destination) {
    std::string extension = destination.extension().string();
    for (auto& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".kestrin") {
        fs::path target = destination;
        return target.replace_extension(".kestrin");
    }
    return fs::path(destination.string() + ".kestrin");
}

// Saves the show into its own folder, then packs that folder's Portable part into the target.
// Returns the path actually written, which can differ from the one asked for, or none after
// logging and posting the failure. With report off, pending edits are not delivered here and the
// show keeps its document name and changed mark.
std::optional<fs::path> PortableSettings::exportSettingsFile(const fs::path& destination, bool report) {
    const fs::path target = documentFileTarget(destination);
    const std::string name = target.filename().string();
    // Edits still waiting in the debounce belong in the file, and are
    // delivered now: delivered after the save, they would mark the saved
    // show changed.
    if (report) deliverPendingEdits();
    std::optional<std::string> failure;
    if (supportDirectory_.empty()) failure = "the show has no folder";
    else if (!saveNow()) failure = "the show could not be written";
    // The archive is made from the files on disk, not from memory, so the save has to succeed
    // first.
    if (!failure) failure = documentarchive::writeFolder(supportDirectory_ / "Portable", target);
    if (failure) {
        Log::fileError(fmt::format("[Save] failed writing {} because {}", logtext::path(name), logtext::e(*failure)));
        postEvent(AppEventSeverity::error, AppEventCategory::system,
                  Texts::eventMessageSettingsFileExportFailed(QString::fromStdString(name), QString::fromStdString(*failure)));
        return std::nullopt;
    }
    if (report) writeSettingsFile(target);
    return target;
}

// Redaction works on the encoded JSON rather than on the connections, so the objects in memory
// keep their values. Only kinds whose registered type supplies a redaction are altered.
stored::Json PortableSettings::encodeForSupport() const {
    stored::Json json = encode();
    std::map<std::string, std::function<void(stored::Json&)>> redactions;
    for (const auto& element : connections()) {
        if (!element.connection) continue;
        // The ids become upper-case keys here and again at the lookup, so a stored id in lower
        // case still finds its redaction.
        const auto type = ConnectionTypeRegistry::type(element.connection->kind());
        if (type && type->redactForSupport)
            redactions[element.connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString()] =
                type->redactForSupport;
    }
    if (redactions.empty()) return json;
    // Goes through the arrays at the top level of the document. The order lists hold plain id
    // strings, not objects, and are passed over; nested objects are not searched, so a connection
    // has to sit directly in its list to be found.
    for (auto& [key, value] : json.items()) {
        if (!value.is_array()) continue;
        for (auto& stored : value) {
            if (!stored.is_object()) continue;
            const auto* id = stored::find(stored, "id");
            if (!id || !id->is_string()) continue;
            const auto redaction = redactions.find(QString::fromStdString(id->get<std::string>()).toUpper().toStdString());
            if (redaction != redactions.end()) redaction->second(stored);
        }
    }
    return json;
}

// Like exportSettingsFile(), but packs a temporary copy whose settings are the redacted ones,
// leaving the show's own folder with the full document. The document name and changed mark are not
// touched, and a failure is logged without posting an event.
std::optional<fs::path> PortableSettings::exportSupportCopy(const fs::path& destination) {
    const fs::path target = documentFileTarget(destination);
    std::optional<std::string> failure;
    QTemporaryDir copy;
    if (supportDirectory_.empty()) failure = "the show has no folder";
    else if (!saveNow()) failure = "the show could not be written";
    else if (!copy.isValid()) failure = "no temporary folder";
    if (!failure) {
        std::error_code ec;
        const fs::path folder = fs::path(copy.path().toStdString()) / "Portable";
        fs::copy(supportDirectory_ / "Portable", folder, fs::copy_options::recursive, ec);
        // The redacted settings are written after the copy, which would otherwise bring the full
        // ones over them, and before the packing.
        if (ec) failure = ec.message();
        else if (!writeSealedSettingsFile(copy.path().toStdString(), encodeForSupport().dump()))
            failure = "the support copy could not be written";
        else failure = documentarchive::writeFolder(folder, target);
    }
    if (failure) {
        Log::fileError(fmt::format("[Save] failed writing {} because {}", logtext::path(target.filename().string()),
                                   logtext::e(*failure)));
        return std::nullopt;
    }
    return target;
}

// Writes no document itself: it records the folder and name of a file already exported as the
// show's current document, and clears the changed mark. Call it only once the export has
// succeeded.
void PortableSettings::writeSettingsFile(const fs::path& file) {
    if (deviceSettings_) {
        deviceSettings_->setPortableSettingsDirectory(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
        deviceSettings_->setPortableSettingsName(QString::fromStdString(file.filename().string()));
    }
    Log::fileInfo(fmt::format("[Save] {}", logtext::path(file.filename().string())));
    if (deviceSettings_) deviceSettings_->setNeedsSave(false);
    // The saved edits' hand-overs to the network model are already posted
    // and mark the show changed when they run: it is saved after them.
    postToMain(this, [this] {
        if (deviceSettings_) deviceSettings_->setNeedsSave(false);
    });
}

// First step of both import paths. It takes the show off its composition and stops the network
// before any file is unpacked, so finishImport() has to follow even when unpacking fails: that is
// where the network starts again and a composition is activated.
void PortableSettings::beginImport() {
    activateComposition(placeholderCompositionId(), std::nullopt);
    if (auto* network = networkModel()) {
        network->stop(true);
        // The next start makes the handlers of the document that comes now.
        network->setStatus(NetworkModel::Status::uninitialized);
    }
}

// Only files: the archive goes into the show's Temp folder and is checked
// there, so it may run on any thread while the show stays as it is.
PortableSettings::UnpackedImport PortableSettings::unpackImport(
    const fs::path& supportDirectory, const fs::path& file, const std::optional<Versioning>& running,
    const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    // Failures come back as a value instead of an exception, since the caller may be on another
    // thread. The result holds the message, then the flag for an incompatible file, then the one
    // for an unknown version of the application; an empty result means the contents of Temp are
    // ready for finishImport().
    try {
        if (supportDirectory.empty()) return {"the show has no folder"};
        const fs::path temp = supportDirectory / "Temp";
        std::error_code ec;
        // emptyFolder() fails on a folder that does not exist, so Temp is made first; if that
        // fails, the error surfaces there. Emptying keeps files of an earlier import from mixing
        // with this archive's.
        fs::create_directories(temp, ec);
        if (auto failure = emptyFolder(temp)) return {failure};
        if (auto failure = documentarchive::extract(file, temp, {}, progress)) return {failure};
        const Versioning stored = Versioning::read(temp / Versioning::fileName);
        // The inner handler separates trouble with the application's version from trouble with the
        // file's, which was read just before and ends in the outer handler. Both throw the same
        // type.
        try {
            if (!stored.isCompatible(running)) return {"incompatible file version", true};
        } catch (const Versioning::VersioningError&) {
            // The application's own version cannot be read: refused without a line.
            return {"the application's version is unknown", false, true};
        }
        if (auto failure = keepRegularImages(temp / "Images")) return {failure};
    } catch (const Versioning::VersioningError& error) {
        const bool incompatible = error.errorCase() == Versioning::VersioningError::Case::incompatibleVersion;
        return {incompatible ? std::string("incompatible file version") : std::string(error.what()), incompatible};
    } catch (const std::exception& error) {
        return {error.what()};
    }
    return {};
}

// Second step of an import: turns the unpacked files into the running show. Returns true only if
// the new document was applied.
bool PortableSettings::finishImport(const fs::path& file, const UnpackedImport& unpacked) {
    const std::string name = file.filename().string();
    bool imported = false;
    try {
        // Every failed unpacking fills in the message, so the two flags must be tested before it.
        // Otherwise an unknown application version would be logged as an ordinary failure instead
        // of passing without a line.
        if (unpacked.ownVersionUnknown) throw Versioning::VersioningError(Versioning::VersioningError::Case::invalidVersion);
        if (unpacked.incompatible) throw Versioning::VersioningError(Versioning::VersioningError::Case::incompatibleVersion);
        if (unpacked.failure) throw ImportFailure(*unpacked.failure);
        const fs::path temp = supportDirectory_ / "Temp";
        // The whole document is read before anything of the show changes.
        auto document = readSettingsFile(temp / "PortableSettings.dat", std::nullopt);
        // The pictures are exchanged before the document is applied, so a failed exchange leaves
        // the current document in place. The old folder is parked in Temp meanwhile.
        if (auto failure = swapImages(temp / "Images", supportDirectory_ / "Portable" / "Images", temp / "PreviousImages"))
            throw ImportFailure(*failure);
        setLoadingShow(true);
        apply(*document);
        setLoadingShow(false);
        // The show's pictures are those of the images folder now.
        reloadStaticImages();
        scheduleSave(true, std::optional<bool>(true));
        if (deviceSettings_) {
            deviceSettings_->setPortableSettingsDirectory(
                QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
            deviceSettings_->setPortableSettingsName(QString::fromStdString(name));
        }
        Log::fileInfo(fmt::format("[Open] {}", logtext::path(name)));
        imported = true;
    } catch (const Versioning::VersioningError& error) {
        const bool incompatible = error.errorCase() == Versioning::VersioningError::Case::incompatibleVersion;
        if (!unpacked.ownVersionUnknown)
            Log::settingsFileOpenFailed(name, incompatible ? "incompatible file version" : error.what());
    } catch (const std::exception& error) {
        Log::settingsFileOpenFailed(name, error.what());
    }
    // Reached after success and after a caught failure alike, undoing what beginImport() stopped.
    // After a failure that came before the document was applied, the previous show resumes.
    if (auto* network = networkModel()) network->start();
    activateDefaultComposition(recordingTarget_ ? recordingTarget_->activeVideoCaptureResolution() : std::nullopt,
                               CompositionChangeReason::fileOpen);
    return imported;
}

// Does the whole import on the calling thread and returns when it is finished, without progress.
// It is refused while a queued import is under way, since both would use the same Temp folder.
bool PortableSettings::importSettingsFile(const fs::path& file) {
    if (importing_) {
        Log::settingsFileOpenFailed(file.filename().string(), "another document is being opened");
        return false;
    }
    beginImport();
    return finishImport(file, unpackImport(supportDirectory_, file, runningVersion_, {}));
}

// Unpacks on a serial queue and does the rest on the main thread, where progress and done are also
// called. If another import is under way, done is called with false before this function returns.
void PortableSettings::importSettingsFileQueued(const fs::path& file, std::function<void(double)> progress,
                                                std::function<void(bool)> done) {
    if (importing_) {
        Log::settingsFileOpenFailed(file.filename().string(), "another document is being opened");
        if (done) done(false);
        return;
    }
    importing_ = true;
    beginImport();
    static const auto queue = SerialQueue::named(QueueLabels::portableSettingsImport);
    // Folder and version are copied into the task, so the worker thread does not read them from
    // the show while it unpacks.
    queue->async([self = QPointer<PortableSettings>(this), supportDirectory = supportDirectory_, running = runningVersion_,
                  file, progress = std::move(progress), done = std::move(done)] {
        // Starts below zero so that 0 percent is reported too. Each whole percent is posted once
        // however often the extractor calls: 50 of 200 bytes gives 25 and hands on 0.25. A total
        // of zero counts as complete.
        int reported = -1;
        const auto unpacked = unpackImport(supportDirectory, file, running, [&](std::uint64_t unpackedBytes, std::uint64_t total) {
            const int percent = total ? int(unpackedBytes * 100 / total) : 100;
            if (!progress || percent == reported) return;
            reported = percent;
            postToMain(self, [progress, percent] { progress(percent / 100.0); });
        });
        postToMain(self, [self, file, unpacked, done] {
            // Cleared before done is called, so done may itself start the next import.
            self->importing_ = false;
            const bool imported = self->finishImport(file, unpacked);
            if (done) done(imported);
        });
    });
}

// Replaces the show with a default document, following the same course as an import: network
// stopped, document applied, network started again. Returns false if the images folder could not
// be emptied; the current document then stays.
bool PortableSettings::newSettingsFile() {
    activateComposition(placeholderCompositionId(), std::nullopt);
    if (auto* network = networkModel()) {
        network->stop(true);
        // The next start makes the handlers of the document that comes now.
        network->setStatus(NetworkModel::Status::uninitialized);
    }
    bool made = false;
    auto document = makeDefault();
    std::optional<std::string> failure;
    // The old pictures must go before the new document is applied, or reloadStaticImages() would
    // find them again. A show without a folder has none to clear.
    if (!supportDirectory_.empty()) failure = emptyFolder(supportDirectory_ / "Portable" / "Images");
    if (failure) {
        Log::settingsFileNewFailed(*failure);
    } else {
        setLoadingShow(true);
        apply(*document);
        setLoadingShow(false);
        // The show's pictures are those of the images folder now.
        reloadStaticImages();
        scheduleSave(true, std::optional<bool>(true));
        if (deviceSettings_) {
            // The new document has no file yet, so the folder and name of the previous one are
            // dropped.
            deviceSettings_->setPortableSettingsDirectory(std::nullopt);
            deviceSettings_->setPortableSettingsName(QString());
        }
        Log::fileInfo("[New] created new portable settings file");
        made = true;
    }
    if (auto* network = networkModel()) network->start();
    activateDefaultComposition(recordingTarget_ ? recordingTarget_->activeVideoCaptureResolution() : std::nullopt,
                               CompositionChangeReason::fileNew);
    return made;
}

} // namespace kestrin
