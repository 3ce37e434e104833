#pragma once

// A ShowMotion automation controller as the tests need one: one JSON object
// per datagram, written from the controller's message table, apart from the
// application's reader.

#include <string>

namespace kestrin::test {

// {"showMotion": ..., "playback": {"cue": <cue as written>, "state": ..., "label": ...}};
// cue is JSON number text ("5", "5.0", "1e400") so the test picks its spelling.
std::string showMotionDatagram(const std::string& cue, const std::string& state, const std::string& label,
                               const std::string& showMotion = "SM 1");

} // namespace kestrin::test
