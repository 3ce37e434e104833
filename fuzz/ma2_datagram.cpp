// Any bytes as one datagram to a grandMA2 connection: the check gives a
// refusal, no message or one MSC message, never reads past the datagram; a
// message fed to the cue state leaves it consistent (the newest cues are the
// ones just set, no table beyond its bound, a feed only with a change).
#include "families/ma2/model/MA2Messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MA2ShowControlState state;
    const std::span<const std::uint8_t> datagram(data, size);
    const auto result = parseMSCPacket(datagram);
    if (const auto* error = std::get_if<MA2MSCValidationError>(&result)) {
        const bool framed = size > ma2::headerSize && std::memcmp(data, ma2::packetIdentifier, 8) == 0;
        if (*error == MA2MSCValidationError::lengthOutOfRange && size > ma2::headerSize) std::abort();
        if (*error == MA2MSCValidationError::invalidPacketIdentifier && framed) std::abort();
        if (std::strlen(message(*error)) == 0) std::abort();
        return 0;
    }
    if (size <= ma2::headerSize) std::abort();
    const auto& msc = std::get<std::optional<MIDIShowControl>>(result);
    if (!msc) return 0;
    if (msc->deviceId > 0x7F && msc->deviceId != 0xFF) std::abort();
    if (msc->data && msc->data->size() > midi::maximumSysExSize) std::abort();

    const auto now = std::chrono::system_clock::now();
    const auto since = std::chrono::steady_clock::now();
    const auto feed = state.receive(*msc, now, since);
    if (state.executorsCue().size() > MA2ShowControlState::maximumExecutors) std::abort();
    if (state.executorsElapsedCue().size() > state.executorsCue().size()) std::abort();
    if (!feed) return 0;
    if (!feed->cue && !feed->elapsedCue) std::abort();
    if (feed->cue && !(state.newestCue() && *state.newestCue() == *feed->cue)) std::abort();
    if (feed->elapsedCue) {
        if (!(state.newestElapsedCue() && *state.newestElapsedCue() == *feed->elapsedCue)) std::abort();
        if (state.newestElapsedExecutor() != feed->executor) std::abort();
    }
    if (!isAcceptedShowControl(*msc)) std::abort();
    return 0;
}
