// The settings document in the support folder: loading at start with its
// fallbacks, and the sealed saves on the persist queue.
#include "foundation/QueueLabels.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/ActionsConnection.h"
#include "models/network/Connection.h"

#include "models/settings/SettingsLog.h"
#include "models/settings/SettingsTexts.h"
#include "models/settings/Versioning.h"

#include "foundation/Debouncer.h"
#include "foundation/EventStore.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "foundation/StoredFile.h"

#include <sealmere/Waveform.h>

#include <fmt/format.h>

#include <span>
#include <system_error>

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* settingsFileName = "PortableSettings.dat";
constexpr const char* legacyFileName = "PortableSettings.dat.legacy";

// These helpers build the paths from the support folder, so loading and saving agree on them. The
// legacy copy lies in "Migration", outside the "Portable" folder that holds the live files.
fs::path portableFolder(const fs::path& support) { return support / "Portable"; }
fs::path settingsFile(const fs::path& support) { return portableFolder(support) / settingsFileName; }
fs::path versionFile(const fs::path& support) { return portableFolder(support) / Versioning::fileName; }
fs::path legacyFile(const fs::path& support) { return support / "Migration" / legacyFileName; }

// The view borrows the text's memory, so the string has to outlive it.
sealmere::ByteView bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decodes a document's JSON text; every failure as the reason it gives.
std::unique_ptr<PortableSettings> decodeText(const std::string& text) {
    // A StoredValueError passes through with its own type and reason; other standard exceptions
    // are turned into a PortableSettingsDecodingError that carries their text.
    try {
        return PortableSettings::decode(storedfile::parseJson(text));
    } catch (const StoredValueError&) {
        throw;
    } catch (const std::exception& error) {
        // The JSON library's own type and range errors.
        throw PortableSettingsDecodingError(error.what());
    }
}

// Null means there is no legacy copy to use. One that exists but cannot be read or decoded throws,
// and within readSettingsFile that exception takes the place of the first failure.
std::unique_ptr<PortableSettings> readLegacy(const std::optional<fs::path>& legacy) {
    std::error_code ec;
    if (!legacy || !fs::exists(*legacy, ec)) return nullptr;
    return decodeText(storedfile::readBounded(*legacy, storedfile::Limits{}.maxBytes));
}

// A sealed file that does not open is kept beside it before anything
// falls back, so the next save cannot take it.
void keepDamaged(const fs::path& file) {
    // An earlier ".damaged" copy is overwritten. A failed copy is logged and does not stop the
    // fallback that follows.
    std::error_code ec;
    fs::copy_file(file, fs::path(file.string() + ".damaged"), fs::copy_options::overwrite_existing, ec);
    if (ec) Log::settingsError(fmt::format("Keeping the damaged settings file failed because {}", ec.message()));
}

// A plain settings file that really is a document is copied to the
// migration folder before the sealed form first replaces it.
void backUpLegacySettingsFile(const fs::path& file, const fs::path& backup) {
    // Returning quietly means there is nothing to back up: the file is missing, unreadable,
    // already sealed or not a document. Throwing means a real document could not be backed up,
    // which makes writeSealedSettingsFile give up before it replaces that document.
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    std::string bytes;
    try {
        bytes = storedfile::readBounded(file, storedfile::Limits{}.maxBytes);
    } catch (const std::exception&) {
        return;
    }
    // Once a save has put the sealed form in place, later saves leave here, so the backup from the
    // first one is not overwritten with sealed bytes.
    if (sealmere::Waveform::isSealed(bytesOf(bytes))) return;
    try {
        // Decoded only to find out whether it is a document; the result is dropped.
        decodeText(bytes);
    } catch (const std::exception&) {
        return;
    }
    // The old backup is removed first because copy_file without an overwrite option fails when its
    // target exists.
    if (fs::exists(backup, ec)) {
        fs::remove(backup, ec);
        if (ec) throw std::runtime_error(ec.message());
    }
    fs::copy_file(file, backup, ec);
    if (ec) throw std::runtime_error(ec.message());
}

} // namespace

// The static makes one queue for the whole process, so writes from different documents also run
// one after another and cannot overlap on the same file.
std::shared_ptr<SerialQueue> PortableSettings::persistQueue() {
    static const auto queue = SerialQueue::named(QueueLabels::portableSettingsPersistIO);
    return queue;
}

// While the folder is empty, writeVersionAndEncode yields nothing and so no settings file is
// written.
void PortableSettings::setSupportDirectory(std::filesystem::path directory) { supportDirectory_ = std::move(directory); }

// Accepts both the sealed and the plain form. The legacy copy steps in when the file cannot be
// read, or when a sealed file fails to open or decode. A plain file that does not decode throws at
// once, without that fallback.
std::unique_ptr<PortableSettings> PortableSettings::readSettingsFile(const fs::path& file,
                                                                     const std::optional<fs::path>& legacy) {
    std::string bytes;
    try {
        bytes = storedfile::readBounded(file, storedfile::Limits{}.maxBytes);
    } catch (const std::exception&) {
        if (auto document = readLegacy(legacy)) return document;
        throw;
    }
    if (!sealmere::Waveform::isSealed(bytesOf(bytes))) return decodeText(bytes);
    try {
        const auto plain = sealmere::Waveform::open(bytesOf(bytes));
        auto document = decodeText(std::string(plain.begin(), plain.end()));
        std::error_code ec;
        // The sealed file has just proved readable, so the migration copy is no longer needed.
        // Failing to remove it is ignored, as the document is already loaded.
        if (legacy) fs::remove(*legacy, ec);
        return document;
    } catch (const std::exception&) {
        // Reached both when the seal does not open and when the opened text does not decode.
        keepDamaged(file);
        if (auto document = readLegacy(legacy)) return document;
        throw;
    }
}

// Returns a document in either case: the stored one, or a default one after setting aside what
// could not be read. A folder that cannot be created is logged and loading goes on.
std::unique_ptr<PortableSettings> PortableSettings::loadShared(const fs::path& support, QObject* parent) {
    for (const fs::path& folder : {support / "Portable", support / "Portable" / "Images", support / "Temp",
                                   support / "Temp" / "Images", support / "Migration"}) {
        std::error_code ec;
        if (fs::exists(folder, ec)) continue;
        fs::create_directories(folder, ec);
        if (ec) Log::directoryCreateFailed(folder);
    }
    std::unique_ptr<PortableSettings> document;
    std::string reason;
    bool newerFormat = false;
    try {
        // The version is checked before the settings file is opened, so a document in an
        // incompatible format is not even tried.
        const Versioning stored = Versioning::read(versionFile(support));
        if (!stored.isCompatible()) {
            newerFormat = true;
            // Caught just below, which puts its text in reason like that of any other failure;
            // newerFormat remembers the case for the choice of event message.
            throw Versioning::VersioningError(Versioning::VersioningError::Case::incompatibleVersion);
        }
        document = readSettingsFile(settingsFile(support), legacyFile(support));
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (document) {
        document->setParent(parent);
        document->setSupportDirectory(support);
        return document;
    }

    // Nothing of the stored show is written over: what is there is kept
    // aside and reported before the new document's first save.
    std::error_code ec;
    // With neither file present nothing can be lost, so no error is reported. One of the two is
    // enough to count as a stored show.
    const bool firstStart = !fs::exists(versionFile(support), ec) && !fs::exists(settingsFile(support), ec);
    if (!firstStart) {
        std::vector<std::string> kept;
        for (const fs::path& file : {settingsFile(support), versionFile(support)}) {
            if (!fs::exists(file, ec)) continue;
            // Only files that were really moved are named, so the list in the log and the event
            // may hold two names, one or none.
            if (auto moved = storedfile::moveAside(file)) kept.push_back(moved->filename().string());
        }
        const QString keptText = QString::fromStdString(fmt::format("{}", fmt::join(kept, ", ")));
        Log::settingsError(fmt::format("The stored show could not be read because {}; it was kept as {}", reason,
                                       keptText.toStdString()));
        postEvent(AppEventSeverity::error, AppEventCategory::system,
                  newerFormat ? Texts::eventMessageSettingsNewerFormat(keptText)
                              : Texts::eventMessageSettingsUnreadable(QString::fromStdString(reason), keptText));
    }
    Log::portableSettingsCreated(reason);
    document = makeDefault(parent);
    document->setSupportDirectory(support);
    // The folder has to be set before this call, since a save without one writes nothing.
    document->scheduleSave(true, std::nullopt);
    return document;
}

// Gives the JSON text to be sealed, or nothing while a show loads, while persistence is
// suppressed, without a folder, or when encoding fails. Only the last of these is logged here.
std::optional<std::string> PortableSettings::writeVersionAndEncode() {
    if (loadingShow_ || persistenceSuppressed_ || supportDirectory_.empty()) return std::nullopt;
    // The version file is written once per document. A failed write leaves the flag unset, so the
    // next save tries again, and it does not hold back the settings themselves.
    if (!versionWritten_) {
        if (const auto& current = Versioning::current()) {
            if (auto failure = current->write(versionFile(supportDirectory_)))
                Log::portableSettingsVersionWriteFailed(*failure);
            else
                versionWritten_ = true;
        }
    }
    try {
        return encode().dump();
    } catch (const std::exception& error) {
        Log::portableSettingsWriteFailed(error.what());
        return std::nullopt;
    }
}

// Every failure is logged, and the previous file stays as it was.
bool PortableSettings::writeSealedSettingsFile(const fs::path& support, const std::string& bytes) {
    // Works from its arguments alone, so a queued write can finish after the document is gone.
    // Exceptions are turned into false here and do not escape onto the queue.
    try {
        const auto sealed = sealmere::Waveform::seal(bytesOf(bytes));
        // Must come before the write: afterwards the plain file would be replaced and there would
        // be nothing left to back up.
        backUpLegacySettingsFile(settingsFile(support), legacyFile(support));
        if (const auto failure = storedfile::writeAtomically(
                settingsFile(support), std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()))) {
            Log::portableSettingsWriteFailed(*failure);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        Log::portableSettingsWriteFailed(error.what());
        return false;
    }
}

void PortableSettings::save() {
    // A debounced save that comes due while a show loads is dropped.
    if (loadingShow_ || persistenceSuppressed_) return;
    if (auto bytes = writeVersionAndEncode()) {
        // The text is encoded before queueing and the folder is copied, so the queue does not
        // touch the live document and later edits cannot alter this save.
        persistQueue()->async([support = supportDirectory_, bytes = std::move(*bytes),
                               self = QPointer<PortableSettings>(this)] {
            const bool written = writeSealedSettingsFile(support, bytes);
            // The flag is set through the main queue, not on the persist queue, because the
            // document's own code also uses it.
            postToMain(self, [self, written] { self->unsavedOnDisk_ = !written; });
        });
    }
    // Runs without waiting for the queued write, and also when there was nothing to encode.
    if (saveHandler_) saveHandler_();
}

// Runs edits that still wait in a debouncer at once, going through connections, actions sources
// and widgets before the document's own debouncers. Empty entries are skipped.
void PortableSettings::deliverPendingEdits() {
    // Copies: a delivery may change the lists.
    const auto connections = connections_;
    for (const auto& entry : connections)
        if (entry.connection) entry.connection->interactionDebouncer().runPendingNow();
    const auto sources = actionsConnections_;
    for (const auto& source : sources)
        if (source) source->interactionDebouncer().runPendingNow();
    const auto compositions = compositions_;
    for (const auto& composition : compositions) {
        if (!composition) continue;
        const auto widgets = composition->widgets();
        for (const auto& widget : widgets)
            if (widget) widget->interactionDebouncer().runPendingNow();
    }
    for (auto* debouncer : {oscActionsDebouncer_.get(), midiActionsDebouncer_.get(), timecodeActionsDebouncer_.get(),
                            recordingCompositionDebouncer_.get()})
        if (debouncer) debouncer->runPendingNow();
}

bool PortableSettings::saveNow() {
    // Returns true although nothing is written: in these states there is nothing to save, which
    // does not count as a failure.
    if (loadingShow_ || persistenceSuppressed_) return true;
    // This call writes the current state itself, so a save still waiting would only repeat it. The
    // next line also drops a pending show-info refresh; deliverPendingEdits, called earlier, would
    // run it instead.
    persistDebouncer_->cancel();
    recordingCompositionDebouncer_->cancel();
    auto bytes = writeVersionAndEncode();
    bool written = !supportDirectory_.empty() && bytes.has_value();
    // Waits for every write queued before this one, then writes.
    persistQueue()->sync([&] {
        // Capturing by reference works because sync returns only after the block has run. Without
        // text the call still waits for earlier writes, and written stays false.
        if (bytes) written = writeSealedSettingsFile(supportDirectory_, *bytes);
    });
    // Left alone when nothing was encoded, since no write was tried that could tell the state of
    // the disk.
    if (bytes) unsavedOnDisk_ = !written;
    return written;
}

} // namespace kestrin
