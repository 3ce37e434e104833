#pragma once

#include "models/capture/CaptureFormat.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace kestrin {

// What a device refresh does about the engine's selected camera or
// microphone, given what the capture session holds and what was found.
struct ReselectionInput {
    bool selectionIsThisFramework = true;
    QString selectedUniqueId;
    std::shared_ptr<const CaptureDevice> current; // the session's input device
    std::vector<std::shared_ptr<const CaptureDevice>> filtered;
    std::vector<std::shared_ptr<const CaptureDevice>> unfiltered;
    std::set<QString> disconnectedIds; // since the last refresh
};

struct ReselectionDecision {
    enum class Action {
        nothing,
        keepCurrent,      // re-apply the format (unless recording) and renew the device's watches
        applySelection,   // ask the engine to apply the stored selection, forced
        applyFirstDevice, // nothing chosen yet: select uniqueId, not forced
        reportRemoved,    // report the loss and deselect; with reapply, apply the selection again after
    };
    Action action = Action::nothing;
    QString uniqueId;
    bool reapply = false;
    friend bool operator==(const ReselectionDecision&, const ReselectionDecision&) = default;
};

// Decides one refresh. An empty selection picks the first device found; a
// selected device that vanishes from the session is reported and deselected,
// and with nothing held the selection is applied again (forced) at every
// refresh that changes the lists, which takes it as soon as it is back.
ReselectionDecision decideReselection(const ReselectionInput& input);

} // namespace kestrin
