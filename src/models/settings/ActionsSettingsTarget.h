#pragma once

#include "models/actions/ActionsSettings.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// Where the document hands its edited actions settings: the running actions
// processors. The coordinator implements it. Main thread.
class ActionsSettingsTarget {
public:
    virtual ~ActionsSettingsTarget() = default;
    // The OSC actions id filter: the id when the show uses one, else none.
    virtual void applyOSCActionsId(std::optional<std::int64_t> actionsId) = 0;
    virtual void applyMIDIMaps(const std::vector<MIDIActionsMap>& maps) = 0;
    // Whether a MIDI map is learning from the next message.
    virtual void applyMIDICapturing(bool capturing) = 0;
    virtual void applyTimecodeActions(const TimecodeActionsSettings& settings) = 0;
};

} // namespace kestrin
