/*
 * Gives each position unit its display marks; only feetInches has a second one, for the inches
 * after the feet. A value outside the enum gets the mark of meters.
 */
#include "models/layout/widgets/tracking/AutoPointPositionUnit.h"

namespace kestrin {

AutoPointPositionUnitSymbols symbols(AutoPointPositionUnit unit) {
    switch (unit) {
    case AutoPointPositionUnit::meters: return {QStringLiteral("m"), std::nullopt};
    case AutoPointPositionUnit::feet: return {QStringLiteral("ft"), std::nullopt};
    case AutoPointPositionUnit::feetInches: return {QStringLiteral("'"), QStringLiteral("\"")};
    case AutoPointPositionUnit::inches: return {QStringLiteral("\""), std::nullopt};
    }
    return {QStringLiteral("m"), std::nullopt};
}

} // namespace kestrin
