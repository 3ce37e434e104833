#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "models/network/FoundDevice.h"

#include <QString>

namespace kestrin {

class QLabWorkspace;

// A workspace the QLab service found, as the operator picks it to add a
// connection for it (PortableSettings::makeConnection): the new connection is
// enabled, named after the workspace and follows it by discovery.
class QLabFoundWorkspace final : public FoundDevice {
public:
    // Main thread: the workspace's name and identity as they are now.
    explicit QLabFoundWorkspace(const QLabWorkspace& workspace);
    QLabFoundWorkspace(QString name, QLabWorkspaceGlobalID id) : name_(std::move(name)), id_(std::move(id)) {}

    ConnectionKind connectionKind() const override { return ConnectionKind::qLab; }
    const QString& name() const noexcept { return name_; }
    const QLabWorkspaceGlobalID& id() const noexcept { return id_; }

private:
    QString name_;
    QLabWorkspaceGlobalID id_;
};

} // namespace kestrin
