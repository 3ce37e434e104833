#include "families/emtech/model/EmtechMessages.h"

#include "models/network/cuefeed/CueFeedDatagram.h"

namespace kestrin {

using CueFeedDatagram::required;
using CueFeedDatagram::requiredText;

namespace EmtechMessages {

EmtechInfo decode(const CueFeedDatagram::Value& json) {
    CueFeedDatagram::toObject(json, "datagram");
    EmtechInfo info;
    info.empireTechnicalFabricationConsole = requiredText(json, "empireTechnicalFabricationConsole");
    for (const auto& element : CueFeedDatagram::elements(CueFeedDatagram::toArray(required(json, "playbacks"), "playbacks"))) {
        CueFeedDatagram::toObject(element, "playbacks");
        EmtechPlayback playback;
        playback.id = CueFeedDatagram::toInteger(required(element, "ID"), "ID", INT64_MIN, INT64_MAX);
        playback.cue = requiredText(element, "cue");
        playback.label = requiredText(element, "label");
        playback.state = CueFeedDatagram::toBool(required(element, "active"), "active") ? EmtechPlayback::State::active
                                                                               : EmtechPlayback::State::inactive;
        info.playbacks.push_back(std::move(playback));
    }
    for (const auto& element : CueFeedDatagram::elements(CueFeedDatagram::toArray(required(json, "axes"), "axes"))) {
        CueFeedDatagram::toObject(element, "axes");
        info.axes.push_back({requiredText(element, "name"), CueFeedDatagram::toBool(required(element, "enabled"), "enabled")});
    }
    return info;
}

EmtechInfo decodeDatagram(std::span<const std::uint8_t> bytes) {
    return CueFeedDatagram::decodeWith(bytes, [](const CueFeedDatagram::Value& json) { return decode(json); });
}

} // namespace EmtechMessages

} // namespace kestrin
