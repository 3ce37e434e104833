/*
 * Stores new recording settings in the show document and passes on what differs. Both setters hand
 * over a whole Recording, which is compared with the previous one. Equal settings end there; a
 * difference leads to a scheduled save, an update of the recording target and the change signals,
 * in that order. A changed show name, number or padding also starts a debounced refresh of the
 * show-info widgets, unless a show is loading.
 */
#include "models/settings/PortableSettings.h"

#include "models/recording/RecordingSettingsTarget.h"
#include "foundation/Debouncer.h"
#include "foundation/Log.h"

#include <QPointer>

#include <fmt/format.h>

namespace kestrin {

namespace {

std::string boolText(bool value) { return value ? "true" : "false"; }

} // namespace

void PortableSettings::setRecording(Recording recording) { storeRecording(std::move(recording), false); }

// Passes no saved mark, where setRecording passes false; storeRecording itself only hands the
// value on to scheduleSave.
void PortableSettings::setRecordingFollowingDevice(Recording recording) {
    storeRecording(std::move(recording), std::nullopt);
}

void PortableSettings::storeRecording(Recording recording, std::optional<bool> markSaved) {
    // A full copy, not a reference, because the next line overwrites recording_ and the
    // comparisons below need both states.
    const Recording old = recording_;
    recording_ = std::move(recording);
    const Recording& now = recording_;
    bool changed = false;

    // The member pointer lets one comparison serve the bool settings: dimDisplay going from false
    // to true logs "Dim display", "false", "true" and sets changed.
    const auto option = [&](bool Recording::*member, const char* name) {
        if (old.*member == now.*member) return;
        changed = true;
        Log::settingChanged(name, boolText(old.*member), boolText(now.*member));
    };

    // The show name and number are shown and named by; a loading document
    // saves nothing (scheduleSave itself refuses then).
    if (old.showName != now.showName || old.showNumber != now.showNumber ||
        old.showNumberLength != now.showNumberLength)
        changed = true;
    option(&Recording::preventSleepAlways, "Prevent sleep always");
    option(&Recording::dimDisplay, "Dim display");
    option(&Recording::resumeAfterInterruption, "Resume after interruption");
    option(&Recording::stopWhenLowStorage, "Stop when storage low");
    option(&Recording::stopWhenLowBattery, "Stop when battery low");
    option(&Recording::assignAudioChannelLayout, "Audio channel layout");
    if (old.quality != now.quality) {
        changed = true;
        Log::settingChanged("Quality", caseName(old.quality), caseName(now.quality));
    }
    if (old.videoCodec != now.videoCodec) {
        changed = true;
        Log::settingChanged("Video codec", displayName(old.videoCodec).toStdString(),
                            displayName(now.videoCodec).toStdString());
    }
    if (old.audioCodec != now.audioCodec) {
        changed = true;
        Log::settingChanged("Audio codec", displayName(old.audioCodec).toStdString(),
                            displayName(now.audioCodec).toStdString());
    }
    // The differences from here on count as a change but write no settings log line.
    if (old.fileNameComponents != now.fileNameComponents) changed = true;
    if (old.resolution != now.resolution || old.frameRate != now.frameRate || old.audioFormat != now.audioFormat)
        changed = true;
    if (old.unknownMembers != now.unknownMembers) changed = true;

    // A Recording member that is not compared above would end here when it alone changes, stored
    // in memory but neither saved nor signalled, so a new member needs its own comparison.
    if (!changed) return;
    // Show-info refresh: the widgets show the new name, number or padding
    // once the edits are quiet; a loading show brings its own.
    if ((old.showName != now.showName || old.showNumber != now.showNumber ||
         old.showNumberLength != now.showNumberLength) &&
        !loadingShow_) {
        // The refresh runs later, when the document may already be destroyed; the QPointer is then
        // null and nothing happens.
        recordingCompositionDebouncer_->debounce([self = QPointer<PortableSettings>(this)] {
            if (self) self->refreshShowInfoWidgets();
        });
    }
    scheduleSave(false, markSaved);
    if (recordingTarget_) recordingTarget_->applyRecordingSettings(recording_);
    if (old.preventSleepAlways != now.preventSleepAlways) Q_EMIT preventSleepAlwaysChanged();
    Q_EMIT recordingChanged();
}

} // namespace kestrin
