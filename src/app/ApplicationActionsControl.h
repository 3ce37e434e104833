#pragma once

#include "models/actions/ActionsControl.h"

#include <QPointer>

namespace kestrin {

class AppCoordinator;

// The actions' quit and shut-down go the shell's own ways: quit finishes a
// running recording first, shut-down then asks logind to power off.
// Main thread.
class ApplicationActionsControl : public ActionsSystemControl {
public:
    explicit ApplicationActionsControl(AppCoordinator& coordinator);
    void quit() override;
    void requestShutDown() override;

private:
    QPointer<AppCoordinator> coordinator_;
};

} // namespace kestrin
