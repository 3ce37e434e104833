#include "support/peers/STSControllerPeer.h"

#include <nlohmann/json.hpp>

namespace kestrin::test {

std::string stsJSONDatagram(const std::vector<STSPeerPlayback>& playbacks, const std::string& scenery) {
    // Members written by hand, so their order (and a repeated name) is the test's.
    std::string members;
    for (const auto& p : playbacks) {
        if (!members.empty()) members += ',';
        members += nlohmann::json(p.name).dump() + ":{\"cue\":" + nlohmann::json(p.cue).dump() +
                   ",\"state\":" + nlohmann::json(p.state).dump() + ",\"label\":" + nlohmann::json(p.label).dump() +
                   "}";
    }
    return "{\"siliconTheatreScenery\":" + nlohmann::json(scenery).dump() + ",\"playback\":{" + members + "}}";
}

} // namespace kestrin::test
