// Any bytes as one OSC datagram to a cue-light connection: a message that
// decodes sets only the lights whose text is its key, always to a finite
// level in tenths, and a second delivery of it changes nothing.
#include "families/cuelight/model/CueLightLevels.h"
#include "models/network/osc/OSCPacketView.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kestrin;

namespace {

CueLightLights lightsOf() {
    std::vector<std::optional<CueLightConnectionAddress>> resolved;
    for (const char* text : {"1/1", "1/2", "1/1", "01/1", "*/1", "2/-5"})
        resolved.emplace_back(CueLightConnectionAddress(QString::fromLatin1(text)));
    resolved.emplace_back(std::nullopt);
    return cuelightlevels::table(resolved);
}

void handle(const OSCMessage& message) {
    const auto key = cuelightlevels::oscKey(message.address);
    const auto level = cuelightlevels::oscLevel(message);
    if (!key || !level) return;
    if (!std::isfinite(*level) || std::round(*level * 10) / 10 != *level) std::abort();
    auto lights = lightsOf();
    const auto changes = cuelightlevels::applyOSC(lights, *key, *level);
    for (const auto& [index, value] : changes) {
        const auto& light = lights.at(std::size_t(index));
        if (!light.address || light.address->value != *key || value != *level) std::abort();
    }
    if (!cuelightlevels::applyOSC(lights, *key, *level).empty()) std::abort();
}

void walk(const OSCPacketView& packet, int depth) {
    if (!packet.isBundle()) {
        handle(packet.message().toMessage());
        return;
    }
    if (depth > 8) return;
    for (const auto element : packet.bundle()) walk(element, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto packet = viewOSCPacket(std::span<const std::uint8_t>(data, size), nullptr)) walk(*packet, 0);
    return 0;
}
