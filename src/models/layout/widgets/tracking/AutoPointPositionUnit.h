#pragma once

#include <optional>
#include <QString>

namespace kestrin {

// The position unit of the tracked-point widgets.
enum class AutoPointPositionUnit { meters, feet, feetInches, inches };

struct AutoPointPositionUnitSymbols {
    QString symbol;
    // The smaller part's symbol of a compound unit (inches of feet and inches).
    std::optional<QString> secondSymbol;

    friend bool operator==(const AutoPointPositionUnitSymbols&, const AutoPointPositionUnitSymbols&) = default;
};

AutoPointPositionUnitSymbols symbols(AutoPointPositionUnit unit);

} // namespace kestrin
