#pragma once

// An STS show controller as the tests need one, written from the message
// tables apart from the application's reader: one JSON object per datagram
// listing every playback with its current cue, or one plain text.

#include <string>
#include <utility>
#include <vector>

namespace kestrin::test {

// One playback as the controller lists it.
struct STSPeerPlayback {
    std::string name;
    std::string cue;
    std::string state; // "Started", "Loaded", "Unloaded", "Unknown" or anything else
    std::string label;
};

// {"siliconTheatreScenery": scenery, "playback": {name: {"cue", "state", "label"}, ...}}
// with the playbacks as members in the order given.
std::string stsJSONDatagram(const std::vector<STSPeerPlayback>& playbacks, const std::string& scenery = "STS 1");

} // namespace kestrin::test
