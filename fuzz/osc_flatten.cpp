// Feeds one datagram to the OSC flattener and reads every argument of every
// message it returns, as the OSC connections do with network input. Each
// typed argument must carry the type tag it was read from.
#include "models/network/osc/OSCHelpers.h"

#include <oscpack/osc/OscException.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        const char* tags = message.TypeTags();
        if (arguments.size() != (tags ? std::strlen(tags) : 0)) std::abort();
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i].typeTag() != tags[i]) std::abort();
        }
        if (!kestrin::oscArgumentsEqual(arguments, arguments)) std::abort();
    }
    return 0;
}
