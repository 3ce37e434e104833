#pragma once

#include "app/ui/SettingsItems.h"
#include "models/device/FileArchive.h"

#include <QUuid>

#include <compare>
#include <cstddef>

// The sub-pages a settings page can open over itself. Plain values, like the
// items: identifiers and fixed cases, never the objects.
namespace kestrin {

// The automation inputs (tracked points) of one OTP or PosiStageNet connection.
struct SettingsConnectionDestination {
    QUuid connectionId;
    static SettingsConnectionDestination automationInputs(const QUuid& connectionId) { return {connectionId}; }
    friend bool operator==(const SettingsConnectionDestination&, const SettingsConnectionDestination&) = default;
};

// A page of the recording output settings.
struct SettingsRecordingOutputDestination {
    enum class Case { fileArchive, dropboxFileList, fileArchiveUploads, temporaryFiles };
    Case kind = Case::fileArchive;
    // fileArchive and dropboxFileList.
    FileArchive::Location location = FileArchive::Location::recording;
    // dropboxFileList only; compared by its path.
    DropboxFile directory;

    static SettingsRecordingOutputDestination fileArchive(FileArchive::Location location) {
        return {Case::fileArchive, location, {}};
    }
    static SettingsRecordingOutputDestination dropboxFileList(DropboxFile directory, FileArchive::Location location) {
        return {Case::dropboxFileList, location, std::move(directory)};
    }
    static SettingsRecordingOutputDestination fileArchiveUploads() { return {Case::fileArchiveUploads, {}, {}}; }
    static SettingsRecordingOutputDestination temporaryFiles() { return {Case::temporaryFiles, {}, {}}; }

    friend bool operator==(const SettingsRecordingOutputDestination& a, const SettingsRecordingOutputDestination& b);
};

// The audio channel page of the capture settings; every value is the same page.
struct SettingsRecordingCaptureDestination {
    static SettingsRecordingCaptureDestination audioChannels() { return {}; }
    friend bool operator==(const SettingsRecordingCaptureDestination&, const SettingsRecordingCaptureDestination&) {
        return true;
    }
};

// Hashes that agree with equality: the case's position first, then the payload.
std::size_t qHash(SettingsRootItem item, std::size_t seed = 0) noexcept;
std::size_t qHash(SettingsGeneralItem item, std::size_t seed = 0) noexcept;
std::size_t qHash(SettingsRecordingItem item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsConnectionsItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsCompositionsItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsWidgetsItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsActionsItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsConnectionDestination& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsRecordingOutputDestination& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const SettingsRecordingCaptureDestination& item, std::size_t seed = 0) noexcept;

} // namespace kestrin
