#pragma once

#include <QMimeType>
#include <QString>

namespace kestrin {

// One of the file types the application owns. The identifier names it in our
// own code; on the desktop it is the MIME type of resources/mime/kestrin.xml,
// installed with the application.
struct ContentType {
    const char* identifier;
    const char* mimeName;
    const char* suffix; // without the dot

    // The installed type; invalid when the desktop does not know it.
    QMimeType mimeType() const;
    // "Description (*.suffix)" for file dialogs; the suffix alone when the
    // type is not installed.
    QString nameFilter() const;
    // Whether a file of this name is of this type (by name, as the desktop
    // decides it; by suffix when the type is not installed).
    bool matchesFileName(const QString& fileName) const;
};

namespace ContentTypes {
// "app.kestrinhq.kestrin": the show settings document ("PortableSettings.kestrin").
const ContentType& settingsDocument();
// "app.kestrinhq.kestrin.log": the support log archive ("KestrinLogs-....KestrinLog").
const ContentType& logArchive();
} // namespace ContentTypes

} // namespace kestrin
