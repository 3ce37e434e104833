#pragma once

#include "families/eos/model/EosConnection.h"
#include "models/network/cuephoto/CuePhotoFileName.h"
#include "models/network/osc/OSCPacket.h"

#include <functional>

namespace kestrin {

// What the Eos handlers need of the models to their right: the OSC actions
// and the recording model. The coordinator fills it in and hands it to the
// network model (NetworkModel::provide); a member left empty does nothing.
struct EosConnectionServices {
    // Any thread: a "/kestrin" command the console sent on the controls link.
    std::function<void(OSCMessage)> oscActions;
    // Main thread: the show's name and number text, for a cue photo's name.
    std::function<CuePhotoNameSource()> cuePhotoShow;
    // Main thread: takes one cue photo; the recording model reports how it went.
    std::function<void(const EosConnection::CuePhotoRequest&)> takeCuePhoto;
};

} // namespace kestrin
