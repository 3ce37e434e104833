#include "models/capture/AVFReselection.h"

#include "models/capture/AVFDeviceFormats.h"

#include <algorithm>

namespace kestrin {

ReselectionDecision decideReselection(const ReselectionInput& input, std::set<QString>& reportedMissing) {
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
    if (present)
        reportedMissing.erase(id);
    const bool reattach = needsReattach(input.current, input.filtered, input.disconnectedIds);

    if (input.current && !reattach && present)
        return {Action::keepCurrent, id, false};
    if (!input.current) {
        if (present)
            return {Action::applySelection, id, true};
        if (reportedMissing.insert(id).second)
            return {Action::reportRemoved, id, false};
        return {};
    }
    // The session holds a device that went away, or one that must be re-attached.
    if (!present)
        reportedMissing.insert(id);
    return {Action::reportRemoved, id, reattach};
}

} // namespace kestrin
