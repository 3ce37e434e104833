#pragma once

#include "families/ma3/model/MA3Messages.h"
#include "families/ma3/model/MA3WidgetData.h"
#include "models/network/osc/OSCArgument.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kestrin {

// What a grandMA3 console has reported, per data pool: every sequence's last
// state and cue event, the newest of each pool and of the console, the cue
// transitions, and every master. It turns each message into the feeds the
// widgets get, and gives them all again for a refresh. A plain value used on
// the grandMA3 handlers' queue; pure apart from the time it is handed.
class MA3ConsoleState {
public:
    using Time = std::chrono::steady_clock::time_point;

    static constexpr std::size_t maximumTextBytes = 1024;
    static constexpr std::size_t maximumSequences = 10000;
    static constexpr std::size_t maximumMasters = 10000;
    // The texts kept from the console (cue infos, key and fader functions),
    // in bytes as held: a sender filling every sequence and master with the
    // longest texts would otherwise keep some 80 MB. A console's own texts
    // are short; a message that would take the total past this is refused.
    static constexpr std::size_t maximumKeptTextBytes = 4 << 20;

    struct CueFeed {
        std::int64_t dataPool = 0;
        std::int64_t sequence = 0;
        MA3Newest newest;
        std::optional<MA3Sequence> state;
    };
    struct ElapsedFeed {
        std::int64_t dataPool = 0;
        std::int64_t sequence = 0;
        MA3Newest newest;
        MA3ElapsedCue cue;
    };
    // A refresh's elapsed state, for the handlers that follow this sequence.
    struct RestoreFeed {
        std::int64_t dataPool = 0;
        std::int64_t sequence = 0;
        MA3Newest newest;
        std::optional<MA3CueTransition> sequenceTransition;
        std::optional<MA3CueTransition> poolTransition;
        std::optional<MA3CueTransition> connectionTransition;
        std::optional<Time> start;
        // The state a handler following this way takes.
        MA3ElapsedState stateFor(const WidgetMA3CueData& data) const;
    };
    struct MasterFeed {
        MA3MasterAddress address;
        MA3Master master;
    };
    using Feed = std::variant<CueFeed, ElapsedFeed, RestoreFeed, MasterFeed>;

    // Why a message was refused: it would take what is kept past a bound.
    // The text names the kind, not the content.
    struct Refusal {
        std::string reason;
    };

    // One message whose address is the given component (without "/"): the
    // feeds it causes, none for a message that changes nothing or names no
    // object, or why it was refused. A refused message leaves the state as
    // it was.
    std::variant<Refusal, std::vector<Feed>> receive(std::string_view address,
                                                    const std::vector<OSCArgument>& arguments, MA3Version version,
                                                    Time now);
    // Everything again, in the order the widgets take it: restores, then
    // each pool's sequences and cue events, then the masters.
    std::vector<Feed> refresh() const;

    const std::optional<MA3Message>& mostRecentMessage() const noexcept { return mostRecentMessage_; }
    std::size_t sequenceCount() const noexcept { return sequenceCount_; }
    std::size_t keptTextBytes() const noexcept { return keptTextBytes_; }

private:
    struct DataPoolSequences {
        std::map<std::int64_t, std::optional<MA3Sequence>> sequences;
        std::optional<MA3Sequence> newestSequence;
        std::map<std::int64_t, MA3ElapsedCue> sequencesElapsedCue;
        std::optional<MA3ElapsedCue> newestElapsedCue;
        std::optional<std::int64_t> newestElapsedCueSequenceNumber;
        // The resulting state (none after an off) and whether it changed.
        std::pair<std::optional<MA3Sequence>, bool> update(const MA3Sequence& partial, bool& added);
    };
    using Masters = std::unordered_map<MA3MasterAddress, MA3Master, MA3MasterAddressHash>;

    std::variant<Refusal, std::vector<Feed>> receiveSequence(std::int64_t pool, std::int64_t number,
                                                            const std::vector<OSCArgument>& arguments, Time now);
    std::variant<Refusal, std::vector<Feed>> receiveMaster(std::optional<std::int64_t> pool,
                                                          const MA3MasterAddress& address,
                                                          const std::vector<OSCArgument>& arguments);

    std::map<std::int64_t, DataPoolSequences> dataPoolsSequences_;
    std::optional<MA3Sequence> newestGlobalSequence_;
    std::optional<MA3ElapsedCue> newestGlobalElapsedCue_;
    std::optional<std::int64_t> newestGlobalElapsedCueDataPoolNumber_;
    std::optional<std::int64_t> newestGlobalElapsedCueSequenceNumber_;
    std::map<std::int64_t, std::map<std::int64_t, MA3CueTransition>> sequencePreviousTransitions_;
    std::map<std::int64_t, MA3CueTransition> poolPreviousTransitions_;
    std::optional<MA3CueTransition> newestGlobalPreviousTransition_;
    std::map<std::int64_t, Masters> dataPoolsMasters_;
    Masters otherMasters_;
    std::optional<MA3Message> mostRecentMessage_;
    std::size_t sequenceCount_ = 0;
    std::size_t masterCount_ = 0;
    std::size_t keptTextBytes_ = 0;
};

} // namespace kestrin
