#pragma once

#include "models/network/midi/MIDIMessages.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <variant>

namespace kestrin {

// The grandMA2 network form of MIDI Show Control: one message per datagram
// behind a 12-byte header, "GMA\0MSC\0" and the whole datagram's length as
// an unsigned little-endian 32-bit number.
namespace ma2 {
inline constexpr std::uint8_t packetIdentifier[8] = {0x47, 0x4D, 0x41, 0x00, 0x4D, 0x53, 0x43, 0x00};
inline constexpr std::size_t headerSize = 12;
} // namespace ma2

enum class MA2MSCValidationError { lengthOutOfRange, invalidPacketIdentifier, invalidLength };
// What the refusal means, in words.
const char* message(MA2MSCValidationError error);

// The MSC message of one datagram, none when its message part is no
// well-formed MSC, or why the datagram was refused.
using MA2PacketResult = std::variant<std::optional<MIDIShowControl>, MA2MSCValidationError>;
MA2PacketResult parseMSCPacket(std::span<const std::uint8_t> datagram);

// An executor on a page; the key of the per-executor tables.
struct MA2Executor {
    std::int64_t page = 0;
    std::int64_t executor = 0;
    friend bool operator==(const MA2Executor&, const MA2Executor&) = default;
    friend auto operator<=>(const MA2Executor&, const MA2Executor&) = default;
};

// One cue as seen on one executor. received is when the message that gave
// it arrived (the wall clock, as shown); since is the same moment on the
// monotonic clock, which every duration is measured on. Equal when number,
// command and time are; the arrival takes no part.
struct MA2Cue {
    QString number;
    std::chrono::system_clock::time_point received{};
    std::chrono::steady_clock::time_point since{};
    MSCCommand command = MSCCommand::go;
    std::optional<MIDITimecode> timedGo;

    friend bool operator==(const MA2Cue& a, const MA2Cue& b) {
        return a.number == b.number && a.command == b.command && a.timedGo == b.timedGo;
    }
};

// The end of one elapsed cue: the cue, its executor (none for the main
// executor) and the arrival of the cue that replaced it.
struct MA2CueTransition {
    MA2Cue previousCue;
    std::optional<MA2Executor> previousExecutor;
    std::chrono::steady_clock::time_point transitionedAt{};

    // How long the previous cue ran, in seconds.
    double previousDuration() const;
};

// The executor the bytes after a cue number name: "5.1" (executor 5, page 1),
// or the two numbers split at zero bytes; none otherwise.
std::optional<MA2Executor> parseExecutor(std::span<const std::uint8_t> bytes);

// What a message's data says: the cue number, the executor (none for the
// main executor) and a TIMED_GO's time.
struct MA2CueTarget {
    QString number;
    std::optional<MA2Executor> executor;
    std::optional<MIDITimecode> timedGo;
};
// None when the message names no usable cue (see the processing).
std::optional<MA2CueTarget> readCueTarget(const MIDIShowControl& message);

// Whether the processing looks at the message: the lighting formats and the
// five cue commands.
bool isAcceptedShowControl(const MIDIShowControl& message);

// One block for the widgets: the executor, the changed cue for the cue
// widgets and the started cue for the elapsed widgets, and whether widgets
// following every executor take each.
struct MA2CueFeed {
    bool cueWidgets = true;
    bool elapsedWidgets = true;
    std::optional<MA2Executor> executor;
    std::optional<MA2Cue> cue;
    std::optional<MA2Cue> elapsedCue;
};

// Which executors a grandMA2 widget follows; the raw value is stored.
enum class WidgetMA2ObserveExecutors : int { all = 1, master = 2, executorPage = 3 };

// What a grandMA2 widget's handler follows: every executor, the main
// executor, or executor on page (looked at for executorPage only).
struct WidgetMA2CueData {
    WidgetMA2ObserveExecutors observeExecutors = WidgetMA2ObserveExecutors::all;
    std::int64_t executor = 1;
    std::int64_t page = 1;
    friend bool operator==(const WidgetMA2CueData&, const WidgetMA2CueData&) = default;

    // Whether a push for the executor (none: the main executor) reaches a
    // handler following this; flag is the push's flag of the handler's class.
    bool admits(const std::optional<MA2Executor>& executor, bool flag) const;
    // Whether a refreshed elapsed state of that mode and executor is this
    // handler's.
    bool follows(WidgetMA2ObserveExecutors mode, const std::optional<MA2Executor>& executor) const;
};

// The elapsed state of one kind of target, pushed on a refresh.
struct MA2ElapsedState {
    WidgetMA2ObserveExecutors mode = WidgetMA2ObserveExecutors::all;
    std::optional<MA2Executor> executor;
    std::optional<std::chrono::steady_clock::time_point> lastCue;
    std::optional<MA2Executor> lastExecutor;
    std::optional<double> previousTime;
    std::optional<MA2Executor> previousExecutor;
};

// The cue state of one grandMA2 connection: the current and elapsed cue of
// the main executor and of every executor, the newest of each, and the end
// of the cue before each elapsed one. Nothing is ever removed; a table full
// at maximumExecutors takes no new executor (a sender names any 64-bit
// page and executor).
//
// Threads: none of its own; its owner keeps it on one queue.
class MA2ShowControlState {
public:
    static constexpr std::size_t maximumExecutors = 10000;

    // Applies an accepted, filtered message arrived at now; the feed when a
    // cue changed or an elapsed cue started. newExecutorRefused tells when
    // a full table left a new executor out.
    std::optional<MA2CueFeed> receive(const MIDIShowControl& message, std::chrono::system_clock::time_point now,
                                      std::chrono::steady_clock::time_point since,
                                      bool* newExecutorRefused = nullptr);

    // Everything again, for a refresh: the elapsed states, then the cues.
    std::vector<MA2ElapsedState> elapsedStates() const;
    std::vector<MA2CueFeed> cueFeeds() const;

    const std::optional<MA2Cue>& mainExecutorCue() const { return mainExecutorCue_; }
    const std::map<MA2Executor, MA2Cue>& executorsCue() const { return executorsCue_; }
    const std::optional<MA2Cue>& newestCue() const { return newestCue_; }
    const std::optional<MA2Cue>& mainExecutorElapsedCue() const { return mainExecutorElapsedCue_; }
    const std::map<MA2Executor, MA2Cue>& executorsElapsedCue() const { return executorsElapsedCue_; }
    const std::optional<MA2Cue>& newestElapsedCue() const { return newestElapsedCue_; }
    const std::optional<MA2Executor>& newestElapsedExecutor() const { return newestElapsedExecutor_; }
    const std::optional<MA2CueTransition>& mainExecutorPreviousTransition() const { return mainPrevious_; }
    const std::map<MA2Executor, MA2CueTransition>& executorsPreviousTransition() const { return executorsPrevious_; }
    const std::optional<MA2CueTransition>& newestPreviousTransition() const { return newestPrevious_; }

private:
    std::optional<MA2Cue> mainExecutorCue_;
    std::map<MA2Executor, MA2Cue> executorsCue_;
    std::optional<MA2Cue> newestCue_;
    std::optional<MA2Cue> mainExecutorElapsedCue_;
    std::map<MA2Executor, MA2Cue> executorsElapsedCue_;
    std::optional<MA2Cue> newestElapsedCue_;
    std::optional<MA2Executor> newestElapsedExecutor_;
    std::optional<MA2CueTransition> mainPrevious_;
    std::map<MA2Executor, MA2CueTransition> executorsPrevious_;
    std::optional<MA2CueTransition> newestPrevious_;
};

} // namespace kestrin
