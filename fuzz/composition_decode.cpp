// A composition from an imported document: reading must never crash, and
// whatever reads must write a form that reads again with the same widgets,
// drawing order, size and number.
#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the reading: the document's own list, or an older
    // list read for a preset.
    const std::optional<ResolutionPreset> preset = resolutionPresetFromRawValue(std::int64_t(data[0] % 8) - 1);
    const auto json = nlohmann::ordered_json::parse(data + 1, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    std::unique_ptr<Composition> first;
    try {
        first = Composition::decode(json, preset, nullptr, {1, 2});
    } catch (const StoredValueError&) {
        return 0;
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const auto written = first->encode();
    std::unique_ptr<Composition> second;
    try {
        second = Composition::decode(written, std::nullopt, nullptr);
    } catch (...) {
        std::abort();
    }
    if (second->id() != first->id() || second->resolution() != first->resolution() ||
        second->oscId() != first->oscId() || second->name() != first->name() ||
        second->widgetsZOrder().size() != first->widgetsZOrder().size()) {
        std::abort();
    }
    // Same widgets in the same order (a carried widget without an id gets a
    // new one on every reading, so kinds are compared).
    if (second->widgets().size() != first->widgets().size()) std::abort();
    for (std::size_t i = 0; i < first->widgets().size(); ++i) {
        if (first->widgets()[i]->kind() != second->widgets()[i]->kind()) std::abort();
    }
    return 0;
}
