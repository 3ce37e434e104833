// Any bytes as one datagram from a DiGiCo console: the reader never reads
// past it, a malformed packet yields nothing, and whatever it recognises
// keeps the grammar's bounds (counts 0 to 1024, finite levels, texts cut).
#include "families/digico/model/DiGiCoMessages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

using namespace kestrin;

namespace {

void checkText(const std::string& text) {
    if (text.size() > DiGiCoMessages::maximumTextBytes) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reading = DiGiCoMessages::read(std::span<const std::uint8_t>(data, size));
    if (reading.malformed && (!reading.messages.empty() || reading.messagesSeen != 0)) std::abort();
    if (reading.messages.size() > reading.messagesSeen || reading.textsCut > reading.messages.size()) std::abort();
    for (const auto& message : reading.messages) {
        if (const auto* m = std::get_if<digico::ChannelCount>(&message)) {
            if (m->count < 0 || m->count > DiGiCoMessages::maximumChannelCount) std::abort();
        } else if (const auto* m = std::get_if<digico::Fader>(&message)) {
            if (!std::isfinite(m->decibels)) std::abort();
        } else if (const auto* m = std::get_if<digico::ChannelName>(&message)) {
            checkText(m->name);
        } else if (const auto* m = std::get_if<digico::ConsoleName>(&message)) {
            checkText(m->name);
        } else if (const auto* m = std::get_if<digico::SessionFilename>(&message)) {
            checkText(m->name);
        } else if (const auto* m = std::get_if<digico::SnapshotName>(&message)) {
            checkText(m->name);
        }
    }
    return 0;
}
