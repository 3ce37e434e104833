#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace kestrin {

// What one open or save panel asks for.
struct PanelRequest {
    enum class Mode { openFolder, openFile, saveFile };
    Mode mode = Mode::openFile;
    // The confirm button's title; empty for the platform's own.
    QString prompt;
    // Allowed MIME types (open files only); empty for any file.
    QStringList mimeTypeFilters;
    // Name filters used when a MIME type is unknown to the desktop.
    QStringList nameFilters;
    // A suggested file name (save only).
    QString defaultName;
    // The folder the panel opens in; empty for the platform's choice.
    QString directory;
    // Always single selection.
    bool allowsMultipleSelection = false;

    friend bool operator==(const PanelRequest&, const PanelRequest&) = default;
};

// How the panel was closed, as the platform reports it.
struct PanelResponse {
    bool confirmed = false;
    std::vector<QUrl> urls;
};

// The failure of a panel: empty domain, code 0 and one description per panel.
struct PanelError {
    QString domain;
    int code = 0;
    QString localizedDescription;

    friend bool operator==(const PanelError&, const PanelError&) = default;
};

// The chosen location, or the panel's error (also when the operator cancelled).
using PanelResult = std::variant<QUrl, PanelError>;

// Shows panels. Main thread only; the completion is called later on the main
// thread, with the panel's response.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual void present(const PanelRequest& request, std::function<void(PanelResponse)> completion) = 0;
};

// The application's panels. Each calls back exactly once on the main thread:
// with the first chosen URL, or with the panel's error when nothing was chosen,
// and also when the picker drops the request without answering.
namespace Panels {
using Completion = std::function<void(PanelResult)>;

inline constexpr const char* directoryError = "Failed to get directory location";
inline constexpr const char* fileError = "Failed to get file location";
inline constexpr const char* destinationError = "Failed to get file destination";

PanelRequest recordDirectoryRequest();
PanelRequest logsDirectoryRequest();
PanelRequest imageFileRequest();
PanelRequest settingsOpenFileRequest();
PanelRequest settingsSaveFileRequest(const QString& defaultName, const QString& directory = {});

void recordDirectory(FilePicker& picker, Completion completion);
void logsDirectory(FilePicker& picker, Completion completion);
void imageFile(FilePicker& picker, Completion completion);
void settingsOpenFile(FilePicker& picker, Completion completion);
void settingsSaveFile(FilePicker& picker, const QString& defaultName, Completion completion,
                      const QString& directory = {});

// The chosen URL; none for an error.
std::optional<QUrl> chosenURL(const PanelResult& result);
} // namespace Panels

} // namespace kestrin
