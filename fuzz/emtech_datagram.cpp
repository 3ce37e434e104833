// Any bytes as one datagram of an Emtech show controller: the reader refuses
// it as a whole or reads it, and what it read is within the datagram's bounds.
#include "models/network/connections/emtech/EmtechMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EmtechInfo info;
    try {
        info = EmtechMessages::decodeDatagram(std::span<const std::uint8_t>(data, size));
    } catch (const CueFeedDatagram::RefusedError&) {
        return 0;
    }
    if (size > CueFeedDatagram::maxBytes) std::abort();
    // Every element costs bytes of the datagram.
    if ((info.playbacks.size() + info.axes.size()) * 2 > size) std::abort();
    if (!(info == info)) std::abort();
    return 0;
}
