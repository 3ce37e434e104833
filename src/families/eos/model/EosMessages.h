#pragma once

#include "families/eos/model/EosCue.h"
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "models/network/osc/OSCPacket.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrin {

// The wire side of an Eos console, with no I/O: what a received OSC packet
// means, and how the cue-list reports move each list's active cue. The
// handler owns one tracker on its queue and acts on what these return.
namespace EosMessages {

// Cue list N is subscribed and reported as bank N + 1000.
inline constexpr std::int64_t cueListBankOffset = 1000;

enum class Link { main, controls };

struct ShowName {};
struct PingReply {
    OSCMessage message;
};
struct LogMessage {
    std::string text;
};
// One bank report of a cue list, already mapped back to its list number.
struct CueListReport {
    std::int64_t listNumber = 0;
    QString cueNumber; // before the first space
    QString label;
    QString note;
    std::int64_t duration = 0;
    std::int64_t remaining = 0; // -1: the list has no active cue
};
// A command of the application's own ("/kestrin…") from the controls link.
struct KestrinCommand {
    OSCMessage message;
};
struct Ignored {};

using Received = std::variant<Ignored, ShowName, PingReply, LogMessage, CueListReport, KestrinCommand>;

// What a packet from one link means; anything malformed or unused is Ignored.
Received classify(const OSCPacket& packet, Link link);
Received classify(const OSCMessage& message, Link link);

// The path components after "/eos/out" (["cuelist", "1001", "0"]) and the
// arguments of a cue-list report; none when the report is malformed.
std::optional<CueListReport> parseCueListReport(const std::vector<std::string>& path,
                                                const std::vector<OSCArgument>& arguments);

// The cue photos of one change of active cue: a stomp of the replaced cue at
// once, and execute and/or complete of the current one after the widgets.
struct CuePhotoDecision {
    std::optional<CuePhotoCueListTrigger::Action> immediate;
    std::vector<CuePhotoCueListTrigger::Action> deferred;
};
CuePhotoDecision cuePhotoActions(const std::optional<EosCue>& previous, const EosCue& current);

// The active cue of every observed list and its last transition.
class CueTracker {
public:
    // What one report asks of the handler.
    struct Outcome {
        std::int64_t listNumber = 0;
        // Pushed to the list's widgets (none: the list shows no cue).
        std::optional<EosCue> cue;
        // A stomp photo, requested before the push, with the replaced cue's number.
        std::optional<QString> stompCueNumber;
        // Photos requested once the widgets have drawn the cue; empty: no completion.
        std::vector<CuePhotoCueListTrigger::Action> deferred;
    };

    // Follows the connection's lists; returns those newly observed (to subscribe), in order.
    std::vector<std::int64_t> setCueLists(const std::vector<std::int64_t>& cueLists);
    // None when the report changes nothing or its list is not observed.
    std::optional<Outcome> handle(const CueListReport& report, const QDateTime& now);

    const std::map<std::int64_t, std::optional<EosCue>>& activeCues() const { return activeCues_; }
    const std::map<std::int64_t, EosCueTransition>& previousTransitions() const { return transitions_; }

private:
    std::map<std::int64_t, std::optional<EosCue>> activeCues_;
    std::map<std::int64_t, EosCueTransition> transitions_;
};

} // namespace EosMessages

} // namespace kestrin
