#include "models/network/osc/OSCHelpers.h"

#include <oscpack/osc/OscException.h>

#include <cstring>

namespace kestrin {

namespace {

std::size_t paddedSize(std::size_t size) {
    return (size + 3) & ~std::size_t(3);
}

// The length of a NUL-terminated text at `at` with its padding, or 0 when it
// does not end inside the buffer or its padding is not all NUL. oscpack finds
// the end of a text by looking at every fourth byte only, so a text with
// stray padding would be read with another layout than the one checked here.
std::size_t paddedTextLength(const char* at, const char* end) {
    const void* nul = std::memchr(at, 0, static_cast<std::size_t>(end - at));
    if (!nul) {
        return 0;
    }
    const auto textLength = static_cast<std::size_t>(static_cast<const char*>(nul) - at);
    const std::size_t length = paddedSize(textLength + 1);
    if (length > static_cast<std::size_t>(end - at)) {
        return 0;
    }
    for (std::size_t i = textLength + 1; i < length; ++i) {
        if (at[i] != 0) {
            return 0;
        }
    }
    return length;
}

// Checks every argument against the element's bytes. oscpack trusts blob
// sizes too far, and its readers would then run past the buffer.
bool argumentsFit(const char* begin, std::size_t size) {
    const char* end = begin + size;
    const char* at = begin;
    const std::size_t address = paddedTextLength(at, end);
    if (address == 0) {
        return false;
    }
    at += address;
    if (at == end) {
        return true; // no type tags: no arguments
    }
    if (*at != ',') {
        return false;
    }
    const std::size_t tagsLength = paddedTextLength(at, end);
    if (tagsLength == 0) {
        return false;
    }
    const char* tags = at + 1;
    at += tagsLength;
    for (; *tags != 0; ++tags) {
        const auto remaining = static_cast<std::size_t>(end - at);
        std::size_t length = 0;
        switch (*tags) {
        case osc::TRUE_TYPE_TAG: case osc::FALSE_TYPE_TAG: case osc::NIL_TYPE_TAG: case osc::INFINITUM_TYPE_TAG:
        case osc::ARRAY_BEGIN_TYPE_TAG: case osc::ARRAY_END_TYPE_TAG:
            length = 0;
            break;
        case osc::INT32_TYPE_TAG: case osc::FLOAT_TYPE_TAG: case osc::CHAR_TYPE_TAG: case osc::RGBA_COLOR_TYPE_TAG:
        case osc::MIDI_MESSAGE_TYPE_TAG:
            length = 4;
            break;
        case osc::INT64_TYPE_TAG: case osc::TIME_TAG_TYPE_TAG: case osc::DOUBLE_TYPE_TAG:
            length = 8;
            break;
        case osc::STRING_TYPE_TAG: case osc::SYMBOL_TYPE_TAG:
            length = remaining > 0 ? paddedTextLength(at, end) : 0;
            if (length == 0) {
                return false;
            }
            break;
        case osc::BLOB_TYPE_TAG: {
            if (remaining < 4) {
                return false;
            }
            const auto* b = reinterpret_cast<const std::uint8_t*>(at);
            const std::uint32_t blobSize = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                           (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
            // Signed in oscpack's reader: a size with the top bit set is refused.
            if (blobSize > 0x7FFFFFFCu) {
                return false;
            }
            length = 4 + paddedSize(blobSize);
            break;
        }
        default:
            return false;
        }
        if (length > remaining) {
            return false;
        }
        at += length;
    }
    return true;
}

// Checks a bundle's element sizes before oscpack walks them: its reader takes
// a negative size and steps backwards forever.
bool bundleElementsFit(const char* begin, std::size_t size) {
    constexpr std::size_t header = 16; // "#bundle\0" and the time tag
    if (size < header || std::memcmp(begin, "#bundle", 8) != 0) {
        return false;
    }
    std::size_t at = header;
    while (at < size) {
        if (size - at < 4) {
            return false;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(begin + at);
        const std::uint32_t elementSize = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                          (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
        at += 4;
        if (elementSize == 0 || elementSize % 4 != 0 || elementSize > size - at) {
            return false;
        }
        at += elementSize;
    }
    return true;
}

void flattenBundle(const osc::ReceivedBundle& bundle, int depth, std::vector<osc::ReceivedMessage>& out) {
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element) {
        // A bad element costs only itself; its siblings still count.
        try {
            if (element->IsBundle()) {
                if (depth < maximumOSCBundleDepth &&
                    bundleElementsFit(element->Contents(), static_cast<std::size_t>(element->Size()))) {
                    flattenBundle(osc::ReceivedBundle(*element), depth + 1, out);
                }
            } else if (argumentsFit(element->Contents(), static_cast<std::size_t>(element->Size()))) {
                out.emplace_back(*element);
            }
        } catch (const osc::Exception&) {
        }
    }
}

} // namespace

std::vector<osc::ReceivedMessage> flattenOSCMessages(const std::vector<osc::ReceivedPacket>& packets) {
    std::vector<osc::ReceivedMessage> messages;
    for (const auto& packet : packets) {
        try {
            if (packet.IsBundle()) {
                if (bundleElementsFit(packet.Contents(), static_cast<std::size_t>(packet.Size()))) {
                    flattenBundle(osc::ReceivedBundle(packet), 1, messages);
                }
            } else if (argumentsFit(packet.Contents(), static_cast<std::size_t>(packet.Size()))) {
                messages.emplace_back(packet);
            }
        } catch (const osc::Exception&) {
        }
    }
    return messages;
}

OSCArgument oscArgument(const osc::ReceivedMessageArgument& argument) {
    // Messages from flattenOSCMessages have had every argument checked
    // against their buffer, so the unchecked readers stay inside it.
    switch (argument.TypeTag()) {
    case osc::INT32_TYPE_TAG: return OSCArgument(std::int32_t(argument.AsInt32Unchecked()));
    case osc::FLOAT_TYPE_TAG: return OSCArgument(argument.AsFloatUnchecked());
    case osc::CHAR_TYPE_TAG: return OSCArgument(OSCArgument::Character{argument.AsCharUnchecked()});
    case osc::RGBA_COLOR_TYPE_TAG: return OSCArgument(OSCArgument::RGBAColor{argument.AsRgbaColorUnchecked()});
    case osc::MIDI_MESSAGE_TYPE_TAG: return OSCArgument(OSCArgument::MIDIMessage{argument.AsMidiMessageUnchecked()});
    case osc::INT64_TYPE_TAG: return OSCArgument(std::int64_t(argument.AsInt64Unchecked()));
    case osc::TIME_TAG_TYPE_TAG: return OSCArgument(OSCTimeTag::fromRaw(argument.AsTimeTagUnchecked()));
    case osc::DOUBLE_TYPE_TAG: return OSCArgument(argument.AsDoubleUnchecked());
    case osc::STRING_TYPE_TAG: return OSCArgument(std::string(argument.AsStringUnchecked()));
    case osc::SYMBOL_TYPE_TAG: return OSCArgument(OSCArgument::Symbol{argument.AsSymbolUnchecked()});
    case osc::BLOB_TYPE_TAG: {
        const void* data = nullptr;
        osc::osc_bundle_element_size_t size = 0;
        argument.AsBlobUnchecked(data, size);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return OSCArgument(OSCArgument::Blob(bytes, bytes + size));
    }
    case osc::TRUE_TYPE_TAG: return OSCArgument(true);
    case osc::FALSE_TYPE_TAG: return OSCArgument(false);
    case osc::NIL_TYPE_TAG: return OSCArgument(OSCArgument::Nil{});
    case osc::INFINITUM_TYPE_TAG: return OSCArgument(OSCArgument::Infinitum{});
    case osc::ARRAY_BEGIN_TYPE_TAG: return OSCArgument(OSCArgument::ArrayBegin{});
    case osc::ARRAY_END_TYPE_TAG: return OSCArgument(OSCArgument::ArrayEnd{});
    default:
        // flattenOSCMessages refuses every other tag.
        throw osc::MalformedMessageException("unknown type tag");
    }
}

std::vector<OSCArgument> oscArguments(const osc::ReceivedMessage& message) {
    std::vector<OSCArgument> arguments;
    arguments.reserve(message.ArgumentCount());
    for (auto it = message.ArgumentsBegin(); it != message.ArgumentsEnd(); ++it) {
        arguments.push_back(oscArgument(*it));
    }
    return arguments;
}

bool oscArgumentsEqual(const std::vector<OSCArgument>& lhs, const std::vector<OSCArgument>& rhs) {
    return lhs == rhs;
}

} // namespace kestrin
