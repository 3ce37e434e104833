#include "models/layout/composition/Resolution.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <cmath>
#include <limits>

namespace kestrin {

namespace {

struct KnownFormat {
    int width;
    int height;
    const char* key;
};

constexpr KnownFormat knownFormats[] = {
    {320, 240, "COMMON_RESOLUTION_QVGA"},
    {640, 480, "COMMON_RESOLUTION_VGA"},
    {1024, 768, "COMMON_RESOLUTION_XGA"},
    {1280, 720, "COMMON_RESOLUTION_720P_LANDSCAPE"},
    {1920, 1080, "COMMON_RESOLUTION_1080P_LANDSCAPE"},
    {3840, 2160, "COMMON_RESOLUTION_4K_LANDSCAPE"},
    {7680, 4320, "COMMON_RESOLUTION_8K_LANDSCAPE"},
    {720, 1280, "COMMON_RESOLUTION_720P_PORTRAIT"},
    {1080, 1920, "COMMON_RESOLUTION_1080P_PORTRAIT"},
    {2160, 3840, "COMMON_RESOLUTION_4K_PORTRAIT"},
    {4320, 7680, "COMMON_RESOLUTION_8K_PORTRAIT"},
};

std::optional<std::int32_t> toSide(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    if (t < double(std::numeric_limits<std::int32_t>::min()) || t > double(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(t);
}

} // namespace

std::optional<Resolution> Resolution::fromSize(double width, double height) {
    const auto w = toSide(width);
    const auto h = toSide(height);
    if (!w || !h) return std::nullopt;
    return Resolution(*w, *h);
}

std::optional<Resolution> Resolution::rounding(double width, double height) {
    // std::round rounds halves away from zero.
    return fromSize(std::round(width), std::round(height));
}

QString Resolution::displayName(int width, int height) {
    QString text = QString::number(width) + QStringLiteral(" x ") + QString::number(height);
    for (const auto& format : knownFormats) {
        if (format.width == width && format.height == height) {
            text += QStringLiteral(" (") + localized(format.key) + QLatin1Char(')');
            break;
        }
    }
    return text;
}

void to_json(nlohmann::ordered_json& json, const Resolution& resolution) {
    json = nlohmann::ordered_json::object();
    json["width"] = resolution.width();
    json["height"] = resolution.height();
}

void from_json(const nlohmann::ordered_json& json, Resolution& resolution) {
    const auto width = stored::toInteger(stored::require(json, "width"), "width", INT32_MIN, INT32_MAX);
    const auto height = stored::toInteger(stored::require(json, "height"), "height", INT32_MIN, INT32_MAX);
    resolution = Resolution(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}

} // namespace kestrin
