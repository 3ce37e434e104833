#pragma once

#include "families/cuelight/model/CueLightConnection.h"
#include "models/network/osc/OSCPacket.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace kestrin {

// One light of a cue-light handler's table: the usable address at its
// place in the connection's list (none when unusable) and its level.
struct CueLightLight {
    std::optional<CueLightConnectionAddress> address;
    double level = 0;
};
using CueLightLights = std::vector<CueLightLight>;
// Light index to level: what widgets are handed.
using CueLightChanges = std::map<std::int64_t, double>;

// The pure level rules of a cue-light connection; the handler keeps the
// table on its queue and hands the changes on.
namespace cuelightlevels {

inline constexpr std::string_view oscRoot = "/kestrin/cuelight/";

// To the nearest tenth, halves away from zero.
double roundedLevel(double value);

// A fresh table: every light at 0.
CueLightLights table(const std::vector<std::optional<CueLightConnectionAddress>>& resolved);
// The new list, each light keeping the level of the first old light with
// the same address (both none, or the same text); 0 without one.
CueLightLights rebuilt(const CueLightLights& old, const std::vector<std::optional<CueLightConnectionAddress>>& resolved);
// The whole table as changes.
CueLightChanges all(const CueLightLights& lights);

// The light key of an address under the root ("2/5" for the root then
// 2/5/...); none outside the root or with fewer than four parts. Parts are
// compared as plain text: pattern characters are not expanded.
std::optional<QString> oscKey(std::string_view address);
// The level a message sets: its first argument, a finite 32-bit float,
// rounded; none otherwise.
std::optional<double> oscLevel(const OSCMessage& message);
// Sets every light whose text is the key; the lights that changed.
CueLightChanges applyOSC(CueLightLights& lights, const QString& key, double level);
// Sets every light of the universe from its slot (level / 255, rounded); a
// slot past the levels handed over is skipped.
CueLightChanges applyUniverse(CueLightLights& lights, std::uint16_t universe, std::span<const std::uint8_t> levels);

// The distinct universes of the lights that have numbers.
std::set<std::uint16_t> universes(const CueLightLights& lights);
std::set<std::uint16_t> universes(const std::vector<std::optional<CueLightConnectionAddress>>& resolved);

} // namespace cuelightlevels

} // namespace kestrin
