/*
 * Sorts OSC messages by link and address prefix, and follows each observed list's active cue.
 * classify gives a variant; a CueListReport in it is the input of CueTracker::handle, which
 * compares it with the stored cue and asks cuePhotoActions which photos the change calls for. A
 * list must be named in setCueLists before handle accepts its reports. Input that does not fit
 * ends as Ignored or an empty optional. The tracker has no lock, so its owner must keep the calls
 * in sequence.
 */
#include "families/eos/model/EosMessages.h"

#include <charconv>
#include <string_view>

namespace kestrin::EosMessages {

namespace {

constexpr std::string_view eosPrefix = "/eos/out";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Begins at 1 to skip the leading slash: "/cuelist/1001/0" gives "cuelist", "1001" and "0". A
// trailing slash adds an empty component, which counts towards the path length.
std::vector<std::string> components(std::string_view address) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= address.size()) {
        const std::size_t slash = address.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? address.size() : slash;
        parts.emplace_back(address.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// An optional sign and digits only, within 64 bits.
std::optional<std::int64_t> decimal(std::string_view text) {
    // std::from_chars accepts a minus but no plus, so the plus is removed here. "+5" gives 5,
    // while "+-5" and "++5" are refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses both an overflow and a partial match such as "12a", where parsing stops before the
    // end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (text.front() == '-' && text.size() == 1) return std::nullopt;
    return value;
}

const std::string* text(const OSCArgument& argument) { return std::get_if<std::string>(&argument.value()); }
const std::int32_t* int32(const OSCArgument& argument) { return std::get_if<std::int32_t>(&argument.value()); }

QString fromWire(const std::string& value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

} // namespace

Received classify(const OSCPacket& packet, Link link) {
    const auto* message = std::get_if<OSCMessage>(&packet.value);
    // A packet that does not directly hold a message is ignored without looking inside.
    if (!message) return Ignored{};
    return classify(*message, link);
}

Received classify(const OSCMessage& message, Link link) {
    const std::string_view address = message.address;
    if (startsWith(address, eosPrefix)) {
        const std::string_view rest = address.substr(eosPrefix.size());
        // The prefix must end at a component border: "/eos/output" leaves "put" and is ignored.
        if (rest.empty() || rest.front() != '/') return Ignored{};
        // Log messages and cue lists count on the main link only; the controls link takes just the
        // show name and ping from this prefix.
        if (link == Link::main) {
            if (startsWith(rest, "/show/name")) return ShowName{};
            if (startsWith(rest, "/ping")) return PingReply{message};
            if (startsWith(rest, "/event/logmessage")) {
                if (!message.arguments.empty()) {
                    if (const auto* logged = text(message.arguments.front())) return LogMessage{*logged};
                }
                return Ignored{};
            }
            if (startsWith(rest, "/cuelist/")) {
                if (auto report = parseCueListReport(components(rest), message.arguments)) return *report;
            }
            return Ignored{};
        }
        if (startsWith(rest, "/show/name")) return ShowName{};
        if (startsWith(rest, "/ping")) return PingReply{message};
        return Ignored{};
    }
    if (link == Link::controls && startsWith(address, "/kestrin")) return KestrinCommand{message};
    return Ignored{};
}

std::optional<CueListReport> parseCueListReport(const std::vector<std::string>& path,
                                                const std::vector<OSCArgument>& arguments) {
    // The first component is not checked here, as classify has already matched it; another caller
    // must do so itself.
    if (path.size() != 3) return std::nullopt;
    const auto bank = decimal(path[1]);
    if (!bank) return std::nullopt;
    // Guards the fixed indexes below, up to 7. Further arguments are ignored.
    if (arguments.size() < 8) return std::nullopt;
    const auto* remaining = int32(arguments[7]);
    const auto* duration = int32(arguments[6]);
    const auto* cue = text(arguments[1]);
    const auto* label = text(arguments[2]);
    const auto* note = text(arguments[3]);
    if (!remaining || !duration || !cue || !label || !note) return std::nullopt;
    // Keeps the subtraction below from overflowing, which is undefined for signed integers. Bank
    // 1001 becomes list 1.
    if (*bank < INT64_MIN + cueListBankOffset) return std::nullopt;
    CueListReport report;
    report.listNumber = *bank - cueListBankOffset;
    // "12.5 Blackout" becomes "12.5"; with no space, find gives npos and the whole text is kept.
    report.cueNumber = fromWire(cue->substr(0, cue->find(' ')));
    report.label = fromWire(*label);
    report.note = fromWire(*note);
    report.duration = *duration;
    report.remaining = *remaining;
    return report;
}

// A zero remaining time means the cue has ended. If cue 1 has 4 left when cue 2 arrives with 3,
// cue 1 is stomped and cue 2 executed; when cue 2 then reaches 0, only complete follows.
CuePhotoDecision cuePhotoActions(const std::optional<EosCue>& previous, const EosCue& current) {
    using A = CuePhotoCueListTrigger::Action;
    CuePhotoDecision decision;
    const bool ended = current.timeRemaining == 0;
    if (!previous) {
        decision.deferred = {ended ? A::complete : A::execute};
        return decision;
    }
    if (previous->number != current.number) {
        if (previous->timeRemaining != 0) decision.immediate = A::stomp;
        decision.deferred = ended ? std::vector{A::execute, A::complete} : std::vector{A::execute};
        return decision;
    }
    // Needs the step from nonzero to zero, so further reports at zero do not complete the cue
    // again.
    if (previous->timeRemaining != 0 && ended) decision.deferred = {A::complete};
    return decision;
}

// With lists 1 and 2 observed, a call with 2, 3, 3 forgets list 1 and its transition, keeps the
// cue of list 2 and returns only 3, once.
std::vector<std::int64_t> CueTracker::setCueLists(const std::vector<std::int64_t>& cueLists) {
    std::erase_if(activeCues_, [&](const auto& entry) {
        return std::find(cueLists.begin(), cueLists.end(), entry.first) == cueLists.end();
    });
    std::erase_if(transitions_, [&](const auto& entry) { return !activeCues_.count(entry.first); });
    std::vector<std::int64_t> added;
    for (const auto list : cueLists) {
        // emplace leaves an existing entry as it is, so an active cue survives the update.
        if (activeCues_.emplace(list, std::nullopt).second) added.push_back(list);
    }
    return added;
}

std::optional<CueTracker::Outcome> CueTracker::handle(const CueListReport& report, const QDateTime& now) {
    const auto found = activeCues_.find(report.listNumber);
    if (found == activeCues_.end()) return std::nullopt;
    std::optional<EosCue>& active = found->second;
    Outcome outcome;
    outcome.listNumber = report.listNumber;

    if (report.remaining == -1) {
        // Saved before the reset below, which destroys the cue.
        if (active) transitions_[report.listNumber] = EosCueTransition{*active, now};
        active.reset();
        return outcome;
    }
    EosCue cue;
    cue.number = report.cueNumber;
    cue.label = report.label;
    cue.note = report.note;
    cue.received = now;
    cue.duration = report.duration;
    cue.timeRemaining = report.remaining;

    if (active && active->number == cue.number) {
        if (active->timeRemaining == cue.timeRemaining && active->label == cue.label && active->note == cue.note) {
            return std::nullopt;
        }
        // The same cue with new values keeps its first arrival time, so a countdown does not
        // restart it.
        cue.received = active->received;
    }
    // Must come before active is overwritten, since it compares the old cue with the new one.
    const auto decision = cuePhotoActions(active, cue);
    if (active && active->number != cue.number) {
        if (decision.immediate) outcome.stompCueNumber = active->number;
        transitions_[report.listNumber] = EosCueTransition{*active, cue.received};
    }
    active = cue;
    outcome.cue = cue;
    outcome.deferred = decision.deferred;
    return outcome;
}

} // namespace kestrin::EosMessages
