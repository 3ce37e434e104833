// Any bytes as one datagram of a PRG console: the reader refuses it with a
// reason that fits its length, or reads a cue whose number is a plain
// decimal of at most two fraction digits.
#include "families/prg/model/PRGPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = PRGPacket::decode(std::span<const std::uint8_t>(data, size));
    if (const auto* error = std::get_if<PRGError>(&result)) {
        const bool tooSmall = error->error == PRGError::Case::packetTooSmall;
        if (tooSmall != (size < PRGPacket::lookedAtBytes)) std::abort();
        if (tooSmall && error->length != static_cast<std::int64_t>(size)) std::abort();
        if (!tooSmall && error->error != PRGError::Case::couldNotParseCueInfo) std::abort();
        if (error->text().isEmpty()) std::abort();
        return 0;
    }
    if (size < PRGPacket::minimumBytes) std::abort();
    const auto& info = std::get<PRGInfo>(result);
    const QString& number = info.cue.number;
    const auto point = number.indexOf(u'.');
    if (number.isEmpty() || number.endsWith(u'.') || (number.endsWith(u'0') && point >= 0)) std::abort();
    if (point >= 0 && number.size() - point - 1 > 2) std::abort();
    if (info.cue.description.size() > 50 || info.cue.conditional.size() > 30) std::abort();
    return 0;
}
