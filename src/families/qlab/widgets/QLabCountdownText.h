#pragma once

#include <QString>
#include <QUuid>

namespace kestrin {

// A time left written as a negative countdown: "-MM:SS.hh", from an hour
// "-HH:MM:SS.hh", every part cut toward zero. A negative time counts as 0
// (nothing is left); a time that is not finite gives "---:--.--", never a
// made-up figure. Any thread.
QString countdownText(double seconds);
// The same in parentheses, for pre-waits and post-waits.
QString parenthesizedCountdownText(double seconds);

// The list id a QLab widget holds while it follows no cue list.
const QUuid& qLabPlaceholderCueListId();

} // namespace kestrin
