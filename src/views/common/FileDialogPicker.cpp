#include "views/common/FileDialogPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QMimeDatabase>

namespace kestrin {

namespace {
// MIME filters only for types the desktop knows; the others by name.
QStringList knownMimeTypes(const QStringList& types) {
    QMimeDatabase database;
    QStringList known;
    for (const QString& type : types) {
        if (database.mimeTypeForName(type).isValid()) {
            known << type;
        }
    }
    return known;
}
// One filter of every glob of the types.
QString allPatterns(const QStringList& types) {
    QMimeDatabase database;
    QStringList patterns;
    for (const QString& type : types)
        for (const QString& glob : database.mimeTypeForName(type).globPatterns())
            if (!patterns.contains(glob)) patterns << glob;
    return patterns.join(QLatin1Char(' '));
}
} // namespace

void FileDialogPicker::present(const PanelRequest& request, std::function<void(PanelResponse)> completion) {
    QWidget* parent = QApplication::activeWindow();
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs_);
    if (!request.directory.isEmpty()) dialog->setDirectory(request.directory);
    switch (request.mode) {
    case PanelRequest::Mode::openFolder:
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case PanelRequest::Mode::openFile: {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        const QStringList mimeTypes = knownMimeTypes(request.mimeTypeFilters);
        if (mimeTypes.size() == 1) {
            dialog->setMimeTypeFilters(mimeTypes);
        } else if (!request.nameFilters.isEmpty()) {
            // Every allowed type at once: MIME filters would offer the first
            // type alone and hide the others' files.
            dialog->setNameFilters(request.nameFilters);
        } else if (!mimeTypes.isEmpty()) {
            dialog->setNameFilters({allPatterns(mimeTypes)});
        }
        break;
    }
    case PanelRequest::Mode::saveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!request.nameFilters.isEmpty()) {
            dialog->setNameFilters(request.nameFilters);
        }
        dialog->selectFile(request.defaultName);
        break;
    }
    if (!request.prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    }
    // finished() comes once, for accept and reject alike.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int code) {
        PanelResponse response;
        response.confirmed = code == QDialog::Accepted;
        if (response.confirmed) {
            for (const QUrl& url : dialog->selectedUrls()) {
                response.urls.push_back(url);
            }
        }
        completion(response);
    });
    dialog->open();
}

} // namespace kestrin
