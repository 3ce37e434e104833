#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kestrin {

class DeviceSettings;
class Motion;

// The line at the foot of the main window's sidebar that says the show
// set-up holds changes not yet written to a settings document. It names no
// file, takes no height while there is nothing to say, and slides in and
// out with the default motion as the device settings' unsaved-changes flag
// changes. Reads only.
// Main thread.
class FileInformation : public QWidget {
    Q_OBJECT
public:
    explicit FileInformation(DeviceSettings& deviceSettings, QWidget* parent = nullptr);

    QLabel* note() const { return note_; }
    // Whether the note is meant to be shown (its slide may still run).
    bool showsNote() const { return shown_; }
    // The slide of the line's height.
    Motion* slide() const;

private:
    void follow(bool animated);

    QPointer<DeviceSettings> deviceSettings_;
    QLabel* note_;
    Motion* slide_;
    bool shown_ = false;
};

} // namespace kestrin
