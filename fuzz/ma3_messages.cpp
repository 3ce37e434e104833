// Any bytes as one OSC datagram to a grandMA3 connection: its address is
// read as a console object of every version and the message applied to a
// kept console state, which stays consistent (no table beyond its bound, a
// refusal always says why, kept values within their ranges); the address
// is also classified as a prefix, which when valid holds printable ASCII only.
#include "families/ma3/model/MA3ConsoleState.h"
#include "models/network/osc/OSCPacketView.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

using namespace kestrin;

namespace {

void checkSequence(const MA3Sequence& s) {
    if (s.faderPosition && !(*s.faderPosition >= 0 && *s.faderPosition <= 100)) std::abort();
    if (s.rotaryKnobPosition && (*s.rotaryKnobPosition < -100 || *s.rotaryKnobPosition > 100)) std::abort();
    for (const auto& [master, value] : s.values)
        if (!std::isfinite(value)) std::abort();
    if (s.cueInfo && static_cast<std::size_t>(s.cueInfo->size()) > MA3ConsoleState::maximumTextBytes) std::abort();
}

void checkMaster(const MA3Master& m) {
    if (m.value && !(*m.value >= 0 && *m.value <= 100)) std::abort();
    if (m.faderPosition && !(*m.faderPosition >= 0 && *m.faderPosition <= 100)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MA3ConsoleState state;
    static std::chrono::steady_clock::time_point now{};
    const auto packet = viewOSCPacket(std::span<const std::uint8_t>(data, size));
    if (!packet || packet->isBundle()) return 0;
    const OSCMessage message = packet->message().toMessage();
    const std::string_view address(message.address);

    const auto prefix = MA3Prefix::validating(QString::fromStdString(message.address));
    if (prefix.isValid())
        for (const QChar c : prefix.prefix())
            if (c.unicode() < 0x21 || c.unicode() > 0x7E) std::abort();

    if (address.empty() || address.front() != '/') return 0;
    const auto component = address.substr(1);
    for (const auto version : allMA3Versions()) {
        now += std::chrono::milliseconds(250);
        const auto result = state.receive(component, message.arguments, version, now);
        if (const auto* refusal = std::get_if<MA3ConsoleState::Refusal>(&result)) {
            if (refusal->reason.empty()) std::abort();
            continue;
        }
        for (const auto& feed : std::get<std::vector<MA3ConsoleState::Feed>>(result)) {
            if (const auto* cue = std::get_if<MA3ConsoleState::CueFeed>(&feed)) {
                if (!cue->newest.inConnection || !cue->newest.inPool) std::abort();
                if (cue->state) checkSequence(*cue->state);
            } else if (const auto* master = std::get_if<MA3ConsoleState::MasterFeed>(&feed)) {
                checkMaster(master->master);
            }
        }
    }
    if (state.sequenceCount() > MA3ConsoleState::maximumSequences) std::abort();
    return 0;
}
