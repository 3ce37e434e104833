#pragma once

#include "models/network/ConnectionDocument.h"

namespace kestrin::test {

// Counts the edits the connection hands to its document.
class CountingDocument : public ConnectionDocument {
public:
    int applied = 0;
    int saves = 0;
    const std::vector<EquatableConnection>& connections() const override { return list_; }
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override { return actions_; }
    SACNOutputConnection& sACNOutputConnection() override { return output_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return std::nullopt; }
    QString deviceName() const override { return {}; }
    bool loadingShow() const override { return false; }
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>&) override { ++applied; }
    void reconfigureWidgets(const QUuid&) override {}
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>&,
                             void (NetworkModel::*)(const std::shared_ptr<ConnectionBase>&)) override {}
    void scheduleSave(bool, bool) override { ++saves; }

private:
    std::vector<EquatableConnection> list_;
    std::vector<std::shared_ptr<ActionsConnection>> actions_;
    SACNOutputConnection output_;
};

} // namespace kestrin::test
