/*
 * Applies the actions' changes to the settings document. The show name and number are changed on a
 * copy of the recording settings, and the whole copy is handed back only when there is something
 * to change. Once the document is destroyed, the calls do nothing or answer false.
 */
#include "app/DocumentActionsControl.h"

#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"

namespace kestrin {

DocumentActionsControl::DocumentActionsControl(PortableSettings& document) : document_(&document) {}

void DocumentActionsControl::setShowName(const QString& name) {
    if (!document_ || document_->recording().showName == name) return;
    Recording recording = document_->recording();
    recording.showName = name;
    document_->setRecording(std::move(recording));
}

bool DocumentActionsControl::setShowNumber(std::int64_t number) {
    // False means out of range or no document. A number that is already set still answers true,
    // without a new hand-over.
    if (!document_ || !Recording::isInShowNumberRange(number)) return false;
    if (document_->recording().showNumber != number) {
        Recording recording = document_->recording();
        recording.showNumber = number;
        document_->setRecording(std::move(recording));
    }
    return true;
}

void DocumentActionsControl::incrementShowNumber() {
    if (!document_) return;
    Recording recording = document_->recording();
    // The copy says whether it could step; if not, it is dropped and the document stays untouched.
    if (recording.incrementShowNumber()) document_->setRecording(std::move(recording));
}

void DocumentActionsControl::decrementShowNumber() {
    if (!document_) return;
    Recording recording = document_->recording();
    if (recording.decrementShowNumber()) document_->setRecording(std::move(recording));
}

bool DocumentActionsControl::activateComposition(std::int64_t oscId) {
    if (!document_) return false;
    for (const auto& composition : document_->compositions()) {
        // Null entries are skipped, and the first match wins if two compositions share an OSC id.
        if (composition && composition->oscId() == oscId) {
            document_->activateComposition(composition->id(), CompositionChangeReason::oscAction);
            return true;
        }
    }
    return false;
}

} // namespace kestrin
