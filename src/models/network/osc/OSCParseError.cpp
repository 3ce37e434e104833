#include "models/network/osc/OSCParseError.h"

namespace kestrin {

OSCParseError::OSCParseError(Kind kind, const std::string& detail) : std::runtime_error(detail), kind_(kind) {}

LocalizedStringResource OSCParseError::description() const {
    switch (kind_) {
    case Kind::unrecognisedData:
        return LocalizedStringResource::plain("OSC_PARSE_ERROR_UNRECOGNISED_DATA");
    case Kind::badSize:
        return LocalizedStringResource::plain("OSC_PARSE_ERROR_BAD_SIZE");
    case Kind::malformedMessage:
        return LocalizedStringResource::plain("OSC_PARSE_ERROR_MALFORMED_MESSAGE");
    case Kind::malformedBundle:
        return LocalizedStringResource::plain("OSC_PARSE_ERROR_MALFORMED_BUNDLE");
    case Kind::nestedTooDeep:
        return LocalizedStringResource::plain("OSC_PARSE_ERROR_NESTED_TOO_DEEP");
    }
    return LocalizedStringResource::plain("OSC_PARSE_ERROR_MALFORMED_MESSAGE");
}

const char* OSCParseError::kindText(Kind kind) noexcept {
    switch (kind) {
    case Kind::unrecognisedData: return "unrecognised data";
    case Kind::badSize: return "bad size";
    case Kind::malformedMessage: return "malformed message";
    case Kind::malformedBundle: return "malformed bundle";
    case Kind::nestedTooDeep: return "nested too deep";
    }
    return "malformed message";
}

} // namespace kestrin
