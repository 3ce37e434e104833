#pragma once

#include "foundation/StoredJson.h"
#include "families/showmotion/model/ShowMotionPlayback.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrin {

namespace CueFeedDatagram {
class Value;
}

// One datagram of a ShowMotion controller: its free text (read for the
// repeat test only) and the one playback.
struct ShowMotionInfo {
    QString showMotion;
    ShowMotionPlayback playback;
    friend bool operator==(const ShowMotionInfo&, const ShowMotionInfo&) = default;
};

// The localized display label of a state, as the cue widget shows it.
QString label(ShowMotionPlayback::State state);

namespace ShowMotionMessages {

// "Running", "Completed", "Loaded"; any other text is a system fault.
ShowMotionPlayback::State stateFromText(std::string_view text) noexcept;

// The parsed document. Throws StoredValueError when a required key is
// missing or of another type.
ShowMotionInfo decode(const CueFeedDatagram::Value& json);
// The whole datagram, bounded as every JSON feed's; throws
// CueFeedDatagram::RefusedError.
ShowMotionInfo decodeDatagram(std::span<const std::uint8_t> bytes);

} // namespace ShowMotionMessages

} // namespace kestrin
