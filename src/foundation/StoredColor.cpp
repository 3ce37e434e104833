/*
 * Converts stored colours to and from QColor, and to and from JSON objects with four number
 * members. The way to QColor replaces values that cannot be drawn, while reading JSON is strict:
 * the first member that is missing or not a number ends it with a ColorDecodingError carrying that
 * member's name.
 */
#include "foundation/StoredColor.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace kestrin {

ColorDecodingError::ColorDecodingError(std::string key, const std::string& what)
    : std::runtime_error(what), key_(std::move(key)) {}

QColor StoredColor::toQColor() const {
    // Extended RGB keeps components outside 0...1 as far as QColor can.
    auto clampedOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    // NaN and infinities become 0 here, and 1 for the opacity above. A finite red of 1.2 passes
    // through, while an opacity of 1.2 is clamped to 1.
    auto component = [](double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; };
    return QColor::fromRgbF(component(red), component(green), component(blue), static_cast<float>(clampedOpacity));
}

StoredColor StoredColor::fromQColor(const QColor& color) {
    if (!color.isValid()) {
        return {};
    }
    // Extended RGB is taken as it is, because the plain RGB form cannot hold components outside
    // 0...1.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    float r = 0, g = 0, b = 0, a = 0;
    rgb.getRgbF(&r, &g, &b, &a);
    return {r, g, b, a};
}

void to_json(nlohmann::ordered_json& json, const StoredColor& color) {
    json = nlohmann::ordered_json::object();
    json["red"] = color.red;
    json["green"] = color.green;
    json["blue"] = color.blue;
    json["opacity"] = color.opacity;
}

namespace {

double readComponent(const nlohmann::ordered_json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end()) {
        throw ColorDecodingError(key, std::string("colour has no \"") + key + "\"");
    }
    // Booleans are not numbers here, although nlohmann would convert them.
    if (!found->is_number()) {
        throw ColorDecodingError(key, std::string("colour member \"") + key + "\" is not a number");
    }
    return found->get<double>();
}

} // namespace

void from_json(const nlohmann::ordered_json& json, StoredColor& color) {
    if (!json.is_object()) {
        throw ColorDecodingError("red", "colour is not an object, so it has no \"red\"");
    }
    StoredColor read;
    read.red = readComponent(json, "red");
    read.green = readComponent(json, "green");
    read.blue = readComponent(json, "blue");
    read.opacity = readComponent(json, "opacity");
    // Assigned only after all four reads, so a throw leaves the caller's colour unchanged.
    color = read;
}

} // namespace kestrin
