/*
 * Builds the requests for the application's file and folder panels and turns each panel's answer
 * into one completion call. A public function such as recordDirectory pairs a request with an
 * error text and hands both to present, which wraps the completion in a Resume and gives the
 * picker a callback that holds it. Resume then passes on either the chosen URL or a PanelError,
 * and chosenURL reduces that result to an optional for callers that don't need the error.
 */
#include "models/device/FilePicker.h"

#include "foundation/ContentTypes.h"

#include <QImageReader>

#include <memory>

namespace kestrin::Panels {

namespace {
// Resumes the caller once: with the panel's answer, or with the error when the
// picker lets go of the completion without calling it (window closed, quit).
class Resume {
public:
    Resume(Completion completion, QString error, bool firstOfMany)
        : completion_(std::move(completion)), error_(std::move(error)), firstOfMany_(firstOfMany) {}
    // The empty response has no URL, so finish takes the error branch; after an earlier answer the
    // completion is already gone and nothing happens.
    ~Resume() { finish(PanelResponse{}); }

    void finish(const PanelResponse& response) {
        if (!completion_) {
            return;
        }
        // The completion leaves the member before it is called, so a second finish, even one made
        // from inside the completion, returns at the check above. Moving alone does not promise an
        // empty member, hence the explicit reset.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        // A save panel gives one URL; an open panel may list several and the first counts.
        const bool chosen = response.confirmed && (firstOfMany_ ? !response.urls.empty() : response.urls.size() == 1);
        // Testing chosen first guarantees that the list is not empty when front is read. A
        // cancelled panel and an invalid URL both end in the error branch.
        if (chosen && response.urls.front().isValid()) {
            completion(response.urls.front());
        } else {
            completion(PanelError{QString(), 0, error_});
        }
    }

private:
    Completion completion_;
    QString error_;
    bool firstOfMany_;
};

void present(FilePicker& picker, const PanelRequest& request, const char* error, Completion completion) {
    // The callback shares ownership of the Resume, and once present returns it holds the only
    // references. Dropping its last copy therefore runs the destructor, which reports the error if
    // no answer came.
    auto resume = std::make_shared<Resume>(std::move(completion), QString::fromLatin1(error),
                                           request.mode != PanelRequest::Mode::saveFile);
    picker.present(request, [resume](PanelResponse response) { resume->finish(response); });
}

QStringList imageNameFilters() {
    QStringList patterns;
    // Formats come from the image plugins Qt finds at run time, so the filter matches what can be
    // read; png and jpg alone would give "Images (*.png *.jpg)".
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(suffix));
    }
    return {QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

QStringList imageMimeTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
        types << QString::fromLatin1(type);
    }
    return types;
}
} // namespace

PanelRequest recordDirectoryRequest() {
    PanelRequest request;
    request.mode = PanelRequest::Mode::openFolder;
    return request;
}

PanelRequest logsDirectoryRequest() {
    // Differs from the plain folder request in the prompt alone, so changes to that request reach
    // this one too.
    PanelRequest request = recordDirectoryRequest();
    request.prompt = QStringLiteral("Export");
    return request;
}

PanelRequest imageFileRequest() {
    PanelRequest request;
    request.mode = PanelRequest::Mode::openFile;
    request.mimeTypeFilters = imageMimeTypes();
    request.nameFilters = imageNameFilters();
    return request;
}

PanelRequest settingsOpenFileRequest() {
    const ContentType& type = ContentTypes::settingsDocument();
    PanelRequest request;
    request.mode = PanelRequest::Mode::openFile;
    request.mimeTypeFilters = {QString::fromLatin1(type.mimeName)};
    request.nameFilters = {type.nameFilter()};
    return request;
}

PanelRequest settingsSaveFileRequest(const QString& defaultName, const QString& directory) {
    // No type is preset: the document's extension is added to whatever name is chosen.
    PanelRequest request;
    request.mode = PanelRequest::Mode::saveFile;
    request.defaultName = defaultName;
    request.directory = directory;
    return request;
}

void recordDirectory(FilePicker& picker, Completion completion) {
    present(picker, recordDirectoryRequest(), directoryError, std::move(completion));
}
void logsDirectory(FilePicker& picker, Completion completion) {
    present(picker, logsDirectoryRequest(), directoryError, std::move(completion));
}
void imageFile(FilePicker& picker, Completion completion) {
    present(picker, imageFileRequest(), fileError, std::move(completion));
}
void settingsOpenFile(FilePicker& picker, Completion completion) {
    present(picker, settingsOpenFileRequest(), directoryError, std::move(completion));
}
void settingsSaveFile(FilePicker& picker, const QString& defaultName, Completion completion, const QString& directory) {
    present(picker, settingsSaveFileRequest(defaultName, directory), destinationError, std::move(completion));
}

// Drops the error's details: cancelling and failing both become nullopt, the form that
// DeviceSettings::FolderChooser reports back.
std::optional<QUrl> chosenURL(const PanelResult& result) {
    if (const auto* url = std::get_if<QUrl>(&result)) {
        return *url;
    }
    return std::nullopt;
}

} // namespace kestrin::Panels
