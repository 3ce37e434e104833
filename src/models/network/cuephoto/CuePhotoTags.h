#pragma once

#include "models/network/cuephoto/CuePhotoCueListTrigger.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace kestrin {

enum class CuePhotoConsoleFamily { eos };
// The raw value: "eos".
QString rawValue(CuePhotoConsoleFamily family);

// What identifies one cue photo; handed to the recording model with the
// photo's request and written into the file's XMP block.
struct CuePhotoTags {
    QString cueNumber;
    // The Eos connection puts one entry: the cue-list number in decimal.
    std::vector<QString> cueScope;
    CuePhotoCueListTrigger::Action cueTrigger = CuePhotoCueListTrigger::Action::execute;
    QDateTime captureTime;
    CuePhotoConsoleFamily consoleFamily = CuePhotoConsoleFamily::eos;

    // captureTime in ISO 8601 with milliseconds and the zone's offset
    // ("2026-12-19T14:03:07.125+01:00").
    QString captureTimeText(const QTimeZone& zone) const;

    friend bool operator==(const CuePhotoTags&, const CuePhotoTags&) = default;
};

} // namespace kestrin
