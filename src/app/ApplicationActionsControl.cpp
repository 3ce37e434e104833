/*
 * Forwards both requests to the coordinator through a QPointer, so a call after the coordinator is
 * destroyed does nothing.
 */
#include "app/ApplicationActionsControl.h"

#include "app/AppCoordinator.h"

namespace kestrin {

ApplicationActionsControl::ApplicationActionsControl(AppCoordinator& coordinator) : coordinator_(&coordinator) {}

void ApplicationActionsControl::quit() {
    if (coordinator_) coordinator_->quit();
}

void ApplicationActionsControl::requestShutDown() {
    if (coordinator_) coordinator_->requestShutDown();
}

} // namespace kestrin
