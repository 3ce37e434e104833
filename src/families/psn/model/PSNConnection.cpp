#include "families/psn/model/PSNConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
#include "families/psn/model/PSNConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<PSNConnection, CueFeedConnection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::psn, PSNConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::psn, PSNConnectionHandler::descriptor());
} // namespace

PSNConnection::PSNConnection()
    : DescribedConnection(localized("CONNECTION_PSN_TITLE"), QString::fromLatin1(defaultHostname), defaultPort) {}

void PSNConnection::setSourcePositionUnits(PositionUnits units) {
    if (units == sourcePositionUnits_) return;
    sourcePositionUnits_ = units;
    Q_EMIT sourcePositionUnitsChanged();
    notifySettingsChanged();
}

void PSNConnection::setSourceRotationUnits(RotationUnits units) {
    if (units == sourceRotationUnits_) return;
    sourceRotationUnits_ = units;
    Q_EMIT sourceRotationUnitsChanged();
    notifySettingsChanged();
}

const ConnectionFields<PSNConnection>& PSNConnection::fields() {
    using C = PSNConnection;
    static const ConnectionFields<C> description{
        portField<C>(),
        requiredField<C, PositionUnits>(
            "sourcePositionUnits", &C::sourcePositionUnits_,
            fieldcodecs::rawEnum<PositionUnits>(&AutoPoint::positionUnitsFromRaw, "is no position unit (1 to 4)"))
            .shownAs<std::int64_t>(
                fieldforms::choice("CONNECTION_PSN_POSITION_UNITS_LABEL",
                                   [] {
                                       std::vector<FieldChoice> out;
                                       for (const auto u : AutoPoint::allPositionUnits())
                                           out.push_back({static_cast<std::int64_t>(u), AutoPoint::title(u)});
                                       return out;
                                   }),
                [](const C& c) { return static_cast<std::int64_t>(c.sourcePositionUnits()); },
                [](C& c, std::int64_t raw) {
                    if (const auto u = AutoPoint::positionUnitsFromRaw(raw)) c.setSourcePositionUnits(*u);
                }),
        requiredField<C, RotationUnits>(
            "sourceRotationUnits", &C::sourceRotationUnits_,
            fieldcodecs::rawEnum<RotationUnits>(&AutoPoint::rotationUnitsFromRaw, "is no rotation unit (1 or 2)"))
            .shownAs<std::int64_t>(
                fieldforms::choice("CONNECTION_PSN_ROTATION_UNITS_LABEL",
                                   [] {
                                       std::vector<FieldChoice> out;
                                       for (const auto u : AutoPoint::allRotationUnits())
                                           out.push_back({static_cast<std::int64_t>(u), AutoPoint::title(u)});
                                       return out;
                                   }),
                [](const C& c) { return static_cast<std::int64_t>(c.sourceRotationUnits()); },
                [](C& c, std::int64_t raw) {
                    if (const auto u = AutoPoint::rotationUnitsFromRaw(raw)) c.setSourceRotationUnits(*u);
                }),
    };
    return description;
}

std::shared_ptr<PSNConnection> makePSNConnection() { return PSNConnection::make(); }

} // namespace kestrin
