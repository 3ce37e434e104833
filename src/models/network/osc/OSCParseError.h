#pragma once

#include "foundation/LocalizedStringResource.h"

#include <stdexcept>
#include <string>

namespace kestrin {

// Why a received OSC packet was refused. Raised at the decoding boundary in
// place of the codec library's own exceptions.
class OSCParseError : public std::runtime_error {
public:
    enum class Kind {
        unrecognisedData, // neither a message ('/') nor a bundle ('#') at all: not OSC
        badSize,          // empty, too large, or not a multiple of four bytes
        malformedMessage, // address, type tags or an argument run past the end, or an unknown type tag
        malformedBundle,  // bad "#bundle" header or element sizes
        nestedTooDeep,    // bundles nested deeper than maximumOSCBundleDepth
    };

    // detail: the English reason, for log lines.
    OSCParseError(Kind kind, const std::string& detail);

    Kind kind() const noexcept { return kind_; }
    // The kind in a few English words, for log lines; failures are grouped by it.
    static const char* kindText(Kind kind) noexcept;
    // For the operator (connection status, events).
    LocalizedStringResource description() const;

private:
    Kind kind_;
};

} // namespace kestrin
