#pragma once

#include "foundation/StoredJson.h"
#include "models/network/DescribedConnection.h"
#include "models/network/automation/AutoPoint.h"
#include "models/network/cuefeed/CueFeedConnection.h"

#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one PosiStageNet input: the multicast group (hostname)
// and port its datagrams arrive on, the interface the group is joined on,
// and the units the tracking system sends in. Main thread, as every
// connection; make one with makePSNConnection (or decode).
class PSNConnection : public DescribedConnection<PSNConnection, CueFeedConnection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "psnConnections";
    using PositionUnits = AutoPoint::SourcePositionUnits;
    using RotationUnits = AutoPoint::SourceRotationUnits;
    static constexpr const char* defaultHostname = "236.10.10.10";
    static constexpr std::int64_t defaultPort = 56565;

    PSNConnection();
    ConnectionKind kind() const override { return ConnectionKind::psn; }

    PositionUnits sourcePositionUnits() const { return sourcePositionUnits_; }
    void setSourcePositionUnits(PositionUnits units);
    RotationUnits sourceRotationUnits() const { return sourceRotationUnits_; }
    void setSourceRotationUnits(RotationUnits units);

    // "id", "name", "enabled", "interface", "hostname", "port",
    // "sourcePositionUnits" (1 to 4), "sourceRotationUnits" (1 or 2).
    // Throws StoredValueError for a missing or mistyped key or a unit number
    // of no unit.
    static const ConnectionFields<PSNConnection>& fields();

Q_SIGNALS:
    void sourcePositionUnitsChanged();
    void sourceRotationUnitsChanged();

private:
    PositionUnits sourcePositionUnits_ = PositionUnits::meters;
    RotationUnits sourceRotationUnits_ = RotationUnits::radians;
};

std::shared_ptr<PSNConnection> makePSNConnection();

} // namespace kestrin
