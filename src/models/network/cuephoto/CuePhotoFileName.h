#pragma once

#include "models/network/cuephoto/CuePhotoCueListTrigger.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// One piece of a cue photo's file name; stored as its raw value 1 … 14.
enum class CuePhotoFileNameComponent {
    showName = 1,
    dateTime = 2,
    showNumber = 3,
    listNumber = 4,
    cueNumber = 5,
    action = 6,
    delimiterHyphen = 7,
    delimiterPeriod = 8,
    delimiterComma = 9,
    delimiterSpace = 10,
    listTitle = 11,
    cueTitle = 12,
    qTitle = 13,
    connectionName = 14,
};
// None outside 1 … 14.
std::optional<CuePhotoFileNameComponent> cuePhotoFileNameComponentFromRaw(std::int64_t raw);
const std::vector<CuePhotoFileNameComponent>& allCuePhotoFileNameComponents();
// The full label (editor lists) and the brief one (the component chips).
QString label(CuePhotoFileNameComponent component);
QString briefLabel(CuePhotoFileNameComponent component);
// Show name, space, list-cue, space, event, space, date.
std::vector<CuePhotoFileNameComponent> defaultCuePhotoFileNameComponents();

// What a cue photo's name draws on besides the cue: the show's recording
// settings and the connection, read by the caller.
struct CuePhotoNameSource {
    QString showName;
    // The show number as its formatter gives it; none contributes nothing.
    std::optional<QString> showNumberText;
    QString connectionName;
};

// The file name without extension, possibly empty: the pieces joined, the
// characters a file name cannot hold ("/", ":", NUL and control characters)
// removed, and periods trimmed from both ends.
QString cuePhotoFileName(const std::vector<CuePhotoFileNameComponent>& components, const CuePhotoNameSource& source,
                         std::int64_t listNumber, const QString& cueNumber, CuePhotoCueListTrigger::Action action,
                         const QDateTime& date, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace kestrin
