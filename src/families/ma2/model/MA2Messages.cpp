/*
 * Turns grandMA2 datagrams and show control messages into cue updates, and keeps the latest cues
 * and their timing for the main executor, for numbered executors and for the newest across them.
 * parseMSCPacket checks the header and leaves the rest to the shared MIDI reader.
 * MA2ShowControlState::receive filters a message, reads its cue and executor through
 * readCueTarget, and returns what the widgets need to hear. elapsedStates and cueFeeds rebuild
 * that from the kept state. A message rejected at any step leaves the state untouched.
 */
#include "families/ma2/model/MA2Messages.h"

#include "models/network/midi/MSCShowControlText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace kestrin {

namespace {

using Bytes = std::span<const std::uint8_t>;

// goOff belongs here although it starts nothing: it ends the running time, so it has to be kept as
// an elapsed cue.
bool isElapsedCommand(MSCCommand command) {
    return command == MSCCommand::go || command == MSCCommand::timedGo || command == MSCCommand::goOff;
}

// Leaves goOff out: an elapsed cue kept with that command has no running time.
bool startsElapsed(MSCCommand command) { return command == MSCCommand::go || command == MSCCommand::timedGo; }

bool isASCII(Bytes bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

// The non-empty pieces between separators.
std::vector<Bytes> split(Bytes bytes, std::uint8_t separator) {
    std::vector<Bytes> pieces;
    std::size_t start = 0;
    // Going one step past the last byte closes the final piece. Empty pieces vanish, so "1..2"
    // gives 1 and 2.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != separator) continue;
        if (i > start) pieces.push_back(bytes.subspan(start, i - start));
        start = i + 1;
    }
    return pieces;
}

// An optional sign and decimal digits, the whole piece, within 64 bits.
std::optional<std::int64_t> decimal(Bytes piece) {
    if (piece.empty() || !isASCII(piece)) return std::nullopt;
    const char* first = reinterpret_cast<const char*>(piece.data());
    const char* last = first + piece.size();
    // std::from_chars reads a minus but not a plus, so the plus is skipped by hand; the test after
    // it keeps "+" and "+-5" out.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Overflow sets error, while "12a" stops at the a with 12 read, which only the end test
    // catches.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

} // namespace

const char* message(MA2MSCValidationError error) {
    switch (error) {
    case MA2MSCValidationError::lengthOutOfRange: return "The datagram is shorter than a header and a message";
    case MA2MSCValidationError::invalidPacketIdentifier: return "The datagram does not begin with the grandMA2 header";
    case MA2MSCValidationError::invalidLength: return "The datagram's length field differs from its length";
    }
    return "";
}

MA2PacketResult parseMSCPacket(Bytes datagram) {
    // Comes first because the steps below read the identifier and length bytes without a size test
    // of their own. A bare header is refused too.
    if (datagram.size() <= ma2::headerSize) return MA2MSCValidationError::lengthOutOfRange;
    if (std::memcmp(datagram.data(), ma2::packetIdentifier, sizeof ma2::packetIdentifier) != 0)
        return MA2MSCValidationError::invalidPacketIdentifier;
    // Little-endian, and the header counts: 2C 01 00 00 is 44 + 256 = 300, which must equal the
    // size of the whole datagram.
    const std::uint32_t length = std::uint32_t(datagram[8]) | std::uint32_t(datagram[9]) << 8 |
                                 std::uint32_t(datagram[10]) << 16 | std::uint32_t(datagram[11]) << 24;
    if (length != datagram.size()) return MA2MSCValidationError::invalidLength;
    return midi::readShowControlData(datagram.subspan(ma2::headerSize));
}

// In seconds, cut to whole microseconds: 2,500,000 gives 2.5. Both ends are steady clock readings,
// so setting the system clock does not disturb it.
double MA2CueTransition::previousDuration() const {
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(transitionedAt - previousCue.since);
    return static_cast<double>(span.count()) / 1e6;
}

// The text names the executor first, MA2Executor takes the page first: "12.3" becomes {3, 12}.
// Zero bytes separate only when dots give fewer than two pieces; pieces after the second are
// ignored.
std::optional<MA2Executor> parseExecutor(Bytes bytes) {
    auto pieces = split(bytes, '.');
    if (pieces.size() < 2) {
        pieces = split(bytes, 0x00);
        if (pieces.size() < 2) return std::nullopt;
    }
    const auto executor = decimal(pieces[0]);
    const auto page = decimal(pieces[1]);
    if (!executor || !page) return std::nullopt;
    return MA2Executor{*page, *executor};
}

bool isAcceptedShowControl(const MIDIShowControl& message) {
    const auto format = message.commandFormat;
    if (format != 0x7F && format != 0x01 && format != 0x02) return false;
    switch (message.command) {
    case MSCCommand::go:
    case MSCCommand::stop:
    case MSCCommand::resume:
    case MSCCommand::timedGo:
    case MSCCommand::goOff: return true;
    default: return false;
    }
}

std::optional<MA2CueTarget> readCueTarget(const MIDIShowControl& message) {
    static const std::vector<std::uint8_t> none;
    const auto& data = message.data ? *message.data : none;
    Bytes cuePart(data);
    MA2CueTarget target;
    if (message.command == MSCCommand::timedGo) {
        // Five time bytes, then at least one for the cue number.
        if (data.size() < 6) return std::nullopt;
        target.timedGo = parseMSCTime(cuePart);
        if (!target.timedGo) return std::nullopt;
        cuePart = cuePart.subspan(5);
    }
    std::size_t start = 0;
    while (start < cuePart.size() && cuePart[start] == 0x00) ++start;
    std::size_t end = start;
    while (end < cuePart.size() && cuePart[end] != 0x00) ++end;
    if (end == start) return std::nullopt;
    const auto number = cuePart.subspan(start, end - start);
    // Tested before the Latin-1 conversion, which would accept bytes from 0x80 up as letters.
    if (!isASCII(number)) return std::nullopt;
    target.number = QString::fromLatin1(reinterpret_cast<const char*>(number.data()), qsizetype(number.size()));
    // A single zero byte after the number still means the main executor. Anything beyond it must
    // parse: a malformed executor drops the message instead of passing its cue off as the main
    // executor's.
    if (end + 1 < cuePart.size()) {
        target.executor = parseExecutor(cuePart.subspan(end + 1));
        if (!target.executor) return std::nullopt;
    }
    return target;
}

// The flag matters only to widgets observing all; the caller passes whether the block is the
// newest of its kind. The other modes go by the executor alone, where none means the main
// executor.
bool WidgetMA2CueData::admits(const std::optional<MA2Executor>& on, bool flag) const {
    switch (observeExecutors) {
    case WidgetMA2ObserveExecutors::all: return flag;
    case WidgetMA2ObserveExecutors::master: return !on;
    case WidgetMA2ObserveExecutors::executorPage: return on && on->executor == executor && on->page == page;
    }
    return false;
}

bool WidgetMA2CueData::follows(WidgetMA2ObserveExecutors mode, const std::optional<MA2Executor>& on) const {
    if (observeExecutors != mode) return false;
    return mode != WidgetMA2ObserveExecutors::executorPage || (on && on->executor == executor && on->page == page);
}

// Works in two tracks: the shown cue, written only when it differs, and the elapsed cue, written
// on every go, timedGo or goOff. The result is empty when neither applies.
std::optional<MA2CueFeed> MA2ShowControlState::receive(const MIDIShowControl& message,
                                                       std::chrono::system_clock::time_point now,
                                                       std::chrono::steady_clock::time_point since,
                                                       bool* newExecutorRefused) {
    if (newExecutorRefused) *newExecutorRefused = false;
    if (!isAcceptedShowControl(message)) return std::nullopt;
    const auto target = readCueTarget(message);
    if (!target) return std::nullopt;
    const auto& executor = target->executor;
    // Only executors not yet known are refused; known ones keep updating in a full table. The
    // elapsed and previous maps gain an executor only once it is in executorsCue_, so this limit
    // bounds them as well.
    if (executor && !executorsCue_.count(*executor) && executorsCue_.size() >= maximumExecutors) {
        if (newExecutorRefused) *newExecutorRefused = true;
        return std::nullopt;
    }

    const MA2Cue* stored = nullptr;
    if (!executor) {
        if (mainExecutorCue_) stored = &*mainExecutorCue_;
    } else if (const auto it = executorsCue_.find(*executor); it != executorsCue_.end()) {
        stored = &it->second;
    }
    MA2Cue candidate{target->number, now, since, message.command, target->timedGo};
    // The same cue number keeps its first times, so a repeated message does not count as a change
    // merely for arriving later. A stop after a go still differs by its command.
    if (stored && stored->number == candidate.number) {
        candidate.received = stored->received;
        candidate.since = stored->since;
    }
    std::optional<MA2Cue> changed;
    if (!stored || !(*stored == candidate)) changed = candidate;
    std::optional<MA2Cue> elapsed;
    // Takes the new times even for an unchanged cue, so a second go on the same number restarts
    // its elapsed time.
    if (isElapsedCommand(message.command)) elapsed = MA2Cue{target->number, now, since, message.command, target->timedGo};
    if (!changed && !elapsed) return std::nullopt;

    if (changed) {
        if (executor)
            executorsCue_[*executor] = *changed;
        else
            mainExecutorCue_ = changed;
        newestCue_ = changed;
    }
    if (elapsed) {
        // The cue that ran until now ended with this one.
        const MA2Cue* running = nullptr;
        if (!executor) {
            if (mainExecutorElapsedCue_) running = &*mainExecutorElapsedCue_;
        } else if (const auto it = executorsElapsedCue_.find(*executor); it != executorsElapsedCue_.end()) {
            running = &it->second;
        }
        // Must run before the elapsed cue is overwritten below. With go at 10 s and goOff at 25 s,
        // the transition holds 15 s; a go at 40 s finds goOff running and leaves those 15 s in
        // place.
        if (running && startsElapsed(running->command)) {
            MA2CueTransition transition{*running, executor, elapsed->since};
            if (executor)
                executorsPrevious_[*executor] = transition;
            else
                mainPrevious_ = transition;
        }
        // Tracked apart from the executors: a go on another executor ends the newest cue here,
        // though that cue runs on in its own entry.
        if (newestElapsedCue_ && startsElapsed(newestElapsedCue_->command))
            newestPrevious_ = MA2CueTransition{*newestElapsedCue_, newestElapsedExecutor_, elapsed->since};
        if (executor)
            executorsElapsedCue_[*executor] = *elapsed;
        else
            mainExecutorElapsedCue_ = elapsed;
        newestElapsedCue_ = elapsed;
        newestElapsedExecutor_ = executor;
    }
    // A message just received is the newest of both kinds, hence both flags.
    return MA2CueFeed{true, true, executor, changed, elapsed};
}

std::vector<MA2ElapsedState> MA2ShowControlState::elapsedStates() const {
    std::vector<MA2ElapsedState> states;
    const auto add = [&states](WidgetMA2ObserveExecutors mode, const std::optional<MA2Executor>& executor,
                               const std::optional<MA2Cue>& cue, const std::optional<MA2CueTransition>& transition) {
        std::optional<std::chrono::steady_clock::time_point> start;
        if (cue && startsElapsed(cue->command)) start = cue->since;
        // Nothing to show without a running cue or an earlier duration, as after a goOff that came
        // first.
        if (!start && !transition) return;
        MA2ElapsedState state{mode, executor, start, executor, std::nullopt, std::nullopt};
        if (transition) {
            state.previousTime = transition->previousDuration();
            state.previousExecutor = transition->previousExecutor;
        }
        states.push_back(state);
    };
    add(WidgetMA2ObserveExecutors::master, std::nullopt, mainExecutorElapsedCue_, mainPrevious_);
    // Goes through the elapsed cues, since an executor gets a previous transition only when it
    // already has one.
    for (const auto& [executor, cue] : executorsElapsedCue_) {
        const auto it = executorsPrevious_.find(executor);
        add(WidgetMA2ObserveExecutors::executorPage, executor, cue,
            it == executorsPrevious_.end() ? std::nullopt : std::optional(it->second));
    }
    add(WidgetMA2ObserveExecutors::all, newestElapsedExecutor_, newestElapsedCue_, newestPrevious_);
    return states;
}

// Shown and elapsed cues go out as separate blocks because each has its own newest flag: the
// latest stop changes the newest shown cue but not the newest elapsed one. The flag of the absent
// half is simply true.
std::vector<MA2CueFeed> MA2ShowControlState::cueFeeds() const {
    const auto isNewest = [](const MA2Cue& cue, const std::optional<MA2Cue>& newest) { return newest && *newest == cue; };
    std::vector<MA2CueFeed> feeds;
    if (mainExecutorCue_)
        feeds.push_back({isNewest(*mainExecutorCue_, newestCue_), true, std::nullopt, mainExecutorCue_, std::nullopt});
    if (mainExecutorElapsedCue_)
        feeds.push_back({true, isNewest(*mainExecutorElapsedCue_, newestElapsedCue_), std::nullopt, std::nullopt,
                         mainExecutorElapsedCue_});
    for (const auto& [executor, cue] : executorsCue_)
        feeds.push_back({isNewest(cue, newestCue_), true, executor, cue, std::nullopt});
    for (const auto& [executor, cue] : executorsElapsedCue_)
        feeds.push_back({true, isNewest(cue, newestElapsedCue_), executor, std::nullopt, cue});
    return feeds;
}

} // namespace kestrin
