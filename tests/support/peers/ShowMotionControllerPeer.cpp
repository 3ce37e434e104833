#include "support/peers/ShowMotionControllerPeer.h"

#include <nlohmann/json.hpp>

namespace kestrin::test {

std::string showMotionDatagram(const std::string& cue, const std::string& state, const std::string& label,
                               const std::string& showMotion) {
    // Texts escaped by the JSON library; the number spliced in as written.
    return "{\"showMotion\":" + nlohmann::json(showMotion).dump() + ",\"playback\":{\"cue\":" + cue +
           ",\"state\":" + nlohmann::json(state).dump() + ",\"label\":" + nlohmann::json(label).dump() + "}}";
}

} // namespace kestrin::test
