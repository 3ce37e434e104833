#include "families/cuelight/model/CueLightLevels.h"

#include <cmath>

namespace kestrin::cuelightlevels {

namespace {
// A NaN counts as a change, as the stored level may be anything.
bool differs(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

bool sameAddress(const std::optional<CueLightConnectionAddress>& a, const std::optional<CueLightConnectionAddress>& b) {
    if (!a || !b) return !a && !b;
    return a->value == b->value;
}
} // namespace

double roundedLevel(double value) { return std::round(value * 10) / 10; }

CueLightLights table(const std::vector<std::optional<CueLightConnectionAddress>>& resolved) {
    CueLightLights lights;
    lights.reserve(resolved.size());
    for (const auto& address : resolved) lights.push_back({address, 0});
    return lights;
}

CueLightLights rebuilt(const CueLightLights& old, const std::vector<std::optional<CueLightConnectionAddress>>& resolved) {
    CueLightLights lights;
    lights.reserve(resolved.size());
    for (const auto& address : resolved) {
        double level = 0;
        for (const auto& light : old) {
            if (sameAddress(light.address, address)) {
                level = light.level;
                break;
            }
        }
        lights.push_back({address, level});
    }
    return lights;
}

CueLightChanges all(const CueLightLights& lights) {
    CueLightChanges changes;
    for (std::size_t i = 0; i < lights.size(); ++i) changes[static_cast<std::int64_t>(i)] = lights[i].level;
    return changes;
}

std::optional<QString> oscKey(std::string_view address) {
    if (address.empty() || !address.starts_with(oscRoot)) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < address.size() && parts.size() < 4) {
        const auto slash = address.find('/', at);
        const auto end = slash == std::string_view::npos ? address.size() : slash;
        if (end > at) parts.push_back(address.substr(at, end - at));
        at = end + 1;
    }
    if (parts.size() < 4) return std::nullopt;
    const auto key = std::string(parts[2]) + '/' + std::string(parts[3]);
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

std::optional<double> oscLevel(const OSCMessage& message) {
    if (message.arguments.empty()) return std::nullopt;
    const auto value = OSCArguments::asFloat32(message.arguments.front());
    // A level drives a disc's opacity: infinity and NaN are no level.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return roundedLevel(static_cast<double>(*value));
}

CueLightChanges applyOSC(CueLightLights& lights, const QString& key, double level) {
    CueLightChanges changes;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        auto& light = lights[i];
        if (!light.address || light.address->value != key) continue;
        if (!differs(light.level, level)) continue;
        light.level = level;
        changes[static_cast<std::int64_t>(i)] = level;
    }
    return changes;
}

CueLightChanges applyUniverse(CueLightLights& lights, std::uint16_t universe, std::span<const std::uint8_t> levels) {
    CueLightChanges changes;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        auto& light = lights[i];
        if (!light.address || !light.address->components || light.address->components->first != universe) continue;
        const auto slot = light.address->components->second;
        if (slot < 1 || static_cast<std::uint64_t>(slot) > levels.size()) continue;
        const double level = roundedLevel(levels[static_cast<std::size_t>(slot - 1)] / 255.0);
        if (!differs(light.level, level)) continue;
        light.level = level;
        changes[static_cast<std::int64_t>(i)] = level;
    }
    return changes;
}

std::set<std::uint16_t> universes(const CueLightLights& lights) {
    std::set<std::uint16_t> out;
    for (const auto& light : lights)
        if (light.address && light.address->components) out.insert(light.address->components->first);
    return out;
}

std::set<std::uint16_t> universes(const std::vector<std::optional<CueLightConnectionAddress>>& resolved) {
    std::set<std::uint16_t> out;
    for (const auto& address : resolved)
        if (address && address->components) out.insert(address->components->first);
    return out;
}

} // namespace kestrin::cuelightlevels
