// Feeds one datagram to the OSC flattener and reads every argument of every
// message it returns, as the OSC connections do with network input.
#include "models/network/osc/OSCHelpers.h"

#include <oscpack/osc/OscException.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A private copy, so reads past the end are caught by the sanitizer.
    const std::vector<char> buffer(data, data + size);
    std::vector<osc::ReceivedPacket> packets;
    try {
        packets.emplace_back(buffer.data(), buffer.size());
    } catch (const osc::Exception&) {
        return 0; // empty or not a multiple of four bytes
    }
    for (const auto& message : kestrin::flattenOSCMessages(packets)) {
        const auto arguments = kestrin::oscArguments(message);
        (void)kestrin::oscArgumentsEqual(arguments, arguments);
    }
    return 0;
}
