// Any bytes as one OTP (E1.59) datagram: the reader refuses it or reads a
// transform of a system from 1 to 200 or an advertisement, never past the
// bytes; names are at most 32 bytes.
#include "families/otp/model/OTPMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = otp::readMessage(std::span<const std::uint8_t>(data, size));
    if (std::holds_alternative<otp::Refusal>(message)) return 0;
    if (size > otp::maximumMessageBytes) std::abort();
    if (const auto* t = std::get_if<otp::Transform>(&message)) {
        if (t->system < otp::minimumSystem || t->system > otp::maximumSystem) std::abort();
        if (t->points.size() * 24 > size) std::abort();
        if (t->header.componentName.size() > otp::componentNameBytes) std::abort();
    } else if (const auto* n = std::get_if<otp::NameAdvertisement>(&message)) {
        for (const auto& name : n->names)
            if (name.name.size() > otp::componentNameBytes) std::abort();
    }
    return 0;
}
