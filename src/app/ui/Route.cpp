#include "app/ui/Route.h"

#include "app/ui/SettingsItemsCoding.h"

#include <QHashFunctions>

namespace kestrin {

namespace {

constexpr std::initializer_list<const char*> caseNames{
    "settingsRoot",          "generalDetail",   "connectionDetail",           "compositionDetail",
    "widgetDetail",          "recordingDetail", "actionsDetail",              "connectionDestination",
    "recordingOutputDestination", "recordingCaptureDestination",
};

template <std::size_t Index = 0>
Route::Payload decodePayload(std::size_t index, const stored::Json& json) {
    if constexpr (Index < std::variant_size_v<Route::Payload>) {
        if (index == Index) {
            using Item = std::variant_alternative_t<Index, Route::Payload>;
            return Route::Payload(std::in_place_index<Index>, json.get<Item>());
        }
        return decodePayload<Index + 1>(index, json);
    } else {
        throw StoredValueError("Invalid number of keys found, expected one.");
    }
}

} // namespace

stored::Json Route::encode() const {
    stored::Json item;
    std::visit([&item](const auto& payload) { to_json(item, payload); }, payload_);
    stored::Json wrapper = stored::Json::object();
    wrapper["_0"] = std::move(item);
    return SettingsItems::caseObject(*(caseNames.begin() + static_cast<std::ptrdiff_t>(payload_.index())),
                                     std::move(wrapper));
}

Route Route::decode(const stored::Json& json) {
    const auto decoded = SettingsItems::decodeCase(json, caseNames);
    return Route(decodePayload(decoded.index, stored::require(decoded.payload, "_0")));
}

std::size_t qHash(const Route& route, std::size_t seed) noexcept {
    const std::size_t position = route.payload().index();
    return std::visit(
        [&](const auto& payload) { return qHash(payload, ::qHash(position, seed)); }, route.payload());
}

} // namespace kestrin
