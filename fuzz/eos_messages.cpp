// Any bytes as one packet from an Eos console, on either link or as a
// discovery reply: the readers refuse malformed packets or classify them,
// every cue-list report moves the tracker only within the lists it observes,
// and a reply's texts stay bounded.
#include "families/eos/model/EosDiscovery.h"
#include "families/eos/model/EosMessages.h"
#include "models/network/osc/OSCPacket.h"
#include "models/network/osc/OSCParseError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<OSCPacket> packet;
    try {
        packet = decodeOSCPacket(std::span<const std::uint8_t>(data, size));
    } catch (const OSCParseError&) {
        return 0;
    }
    static EosMessages::CueTracker tracker = [] {
        EosMessages::CueTracker t;
        t.setCueLists({0, 1, 2});
        return t;
    }();
    if (const auto reply = EosDiscovery::parseReply(*packet)) {
        if (reply->name.size() > EosDiscovery::maxTextLength || reply->version.size() > EosDiscovery::maxTextLength)
            std::abort();
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    for (const auto link : {EosMessages::Link::main, EosMessages::Link::controls}) {
        const auto received = EosMessages::classify(*packet, link);
        if (const auto* command = std::get_if<EosMessages::KestrinCommand>(&received)) {
            if (link != EosMessages::Link::controls || command->message.address.rfind("/kestrin", 0) != 0) std::abort();
        }
        const auto* report = std::get_if<EosMessages::CueListReport>(&received);
        if (!report) continue;
        if (link != EosMessages::Link::main || report->cueNumber.contains(QLatin1Char(' '))) std::abort();
        const auto outcome = tracker.handle(*report, now);
        if (outcome && outcome->listNumber != report->listNumber) std::abort();
        if (tracker.activeCues().size() != 3) std::abort();
        for (const auto& [list, transition] : tracker.previousTransitions()) {
            if (!tracker.activeCues().count(list)) std::abort();
        }
    }
    return 0;
}
