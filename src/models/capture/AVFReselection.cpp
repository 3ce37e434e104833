#include "models/capture/AVFReselection.h"

#include "models/capture/AVFDeviceFormats.h"

#include <algorithm>

namespace kestrin {

ReselectionDecision decideReselection(const ReselectionInput& input) {
    using Action = ReselectionDecision::Action;
    if (!input.selectionIsThisFramework)
        return {};
    // Before anything else: with nothing chosen there is nothing to lose.
    if (input.selectedUniqueId.isEmpty()) {
        if (input.unfiltered.empty())
            return {};
        return {Action::applyFirstDevice, input.unfiltered.front()->uniqueID, false};
    }
    const QString& id = input.selectedUniqueId;
    const bool present = std::any_of(input.filtered.begin(), input.filtered.end(),
                                     [&](const auto& device) { return device->uniqueID == id; });
    const bool reattach = needsReattach(input.current, input.filtered, input.disconnectedIds);

    if (input.current && !reattach && present)
        return {Action::keepCurrent, id, false};
    // Nothing held: the selection is applied, forced; one that is not listed
    // changes nothing, so a camera missing at launch is not reported lost.
    if (!input.current)
        return {Action::applySelection, id, true};
    // The session holds a device that went away, or one that must be re-attached.
    return {Action::reportRemoved, id, reattach};
}

} // namespace kestrin
