#include "app/ui/UpdaterViewModel.h"

#include "platform/UpdateController.h"

namespace kestrin {

UpdaterViewModel::~UpdaterViewModel() {
    for (const auto& connection : cancellables_) disconnect(connection);
}

void UpdaterViewModel::setCanCheckForUpdates(bool value) {
    if (canCheckForUpdates_ == value) return;
    canCheckForUpdates_ = value;
    Q_EMIT canCheckForUpdatesChanged();
}

void UpdaterViewModel::follow(UpdateController& controller) {
    setCanCheckForUpdates(controller.canCheckForUpdates());
    cancellables_.push_back(connect(&controller, &UpdateController::canCheckForUpdatesChanged, this,
                                    &UpdaterViewModel::setCanCheckForUpdates));
}

} // namespace kestrin
