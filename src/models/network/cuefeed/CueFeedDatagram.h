#pragma once

#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace kestrin {

// The JSON cue feeds (one document per UDP datagram, from any host on the
// network): the bytes are refused by size, nesting and width before anything
// is built from them, so a hostile datagram costs time linear in its size
// and bounded memory.
namespace CueFeedDatagram {

// A controller's state fits in a few kilobytes; the largest UDP payload is
// 65,507 bytes.
inline constexpr std::size_t maxBytes = 32 * 1024;
inline constexpr storedfile::Limits limits{maxBytes, 8, 512, 8192};

// Why a datagram was refused, as the flood-controlled log line names it.
enum class Refusal { oversized, tooDeep, notJSON, wrongShape };
const char* refusalText(Refusal refusal);

// A refused datagram; what() tells the detail of the first one logged.
class RefusedError : public StoredValueError {
public:
    RefusedError(Refusal refusal, const std::string& detail) : StoredValueError(detail), refusal_(refusal) {}
    Refusal refusal() const noexcept { return refusal_; }

private:
    Refusal refusal_;
};

// The parsed document: one datagram holds exactly one JSON text, so
// anything around it (a NUL, a second text) is notJSON. Throws RefusedError
// (oversized, tooDeep, notJSON).
stored::Json parse(std::span<const std::uint8_t> bytes);

// The datagram as decode reads it from the parsed document: the parse's
// refusals as they are, and decode's StoredValueError as wrongShape.
template <class Decode>
auto decodeWith(std::span<const std::uint8_t> bytes, Decode decode) {
    const auto json = parse(bytes);
    try {
        return decode(json);
    } catch (const RefusedError&) {
        throw;
    } catch (const StoredValueError& error) {
        throw RefusedError(Refusal::wrongShape, error.what());
    }
}

// A cue number as the JSON feeds show it: the shortest text that reads back
// to the same double, always with a fraction (12 is "12.0", 0.1 stays "0.1").
QString cueNumberText(double cue);

// A member of a feed's object that must be present and not null; throws
// StoredValueError naming the key otherwise.
const stored::Json& required(const stored::Json& object, const char* key);
// A required member that is a string.
QString requiredText(const stored::Json& object, const char* key);

} // namespace CueFeedDatagram

} // namespace kestrin
