#include "models/network/transport/OSCStreamFraming.h"

namespace kestrin::OSCStreamFramings {

std::optional<OSCStreamFraming> fromRaw(std::int64_t raw) {
    for (const auto framing : allCases) {
        if (static_cast<std::int64_t>(framing) == raw) {
            return framing;
        }
    }
    return std::nullopt;
}

const std::map<OSCStreamFraming, OSCTransportFraming>& transportFraming() {
    static const std::map<OSCStreamFraming, OSCTransportFraming> table{
        {OSCStreamFraming::plh, OSCTransportFraming::packetLengthHeader},
        {OSCStreamFraming::slip, OSCTransportFraming::slip},
    };
    return table;
}

OSCTransportFraming transportFraming(OSCStreamFraming framing) { return transportFraming().at(framing); }

} // namespace kestrin::OSCStreamFramings
