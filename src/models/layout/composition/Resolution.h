#pragma once

#include <nlohmann/json.hpp>

#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <compare>
#include <optional>

namespace kestrin {

// An output size in pixels. Equality and hashing look at the integer
// dimensions only; size() holds the same values as doubles.
struct Resolution {
    // The largest side a stored or computed resolution may have: beyond it the
    // widget bitmaps sized from it would be unreasonably large.
    static constexpr std::int32_t maximumSide = 16384;

    Resolution() = default;
    Resolution(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

    // Each side truncated toward zero; none for a value that is not finite or
    // does not fit 32 bits.
    static std::optional<Resolution> fromSize(double width, double height);
    // Each side rounded half away from zero first.
    static std::optional<Resolution> rounding(double width, double height);

    std::int32_t width() const noexcept { return width_; }
    std::int32_t height() const noexcept { return height_; }
    QSize dimensions() const noexcept { return {width_, height_}; }
    QSizeF size() const noexcept { return {double(width_), double(height_)}; }

    friend bool operator==(const Resolution&, const Resolution&) = default;
    friend auto operator<=>(const Resolution&, const Resolution&) = default;

    // "1920 x 1080 (1080p Landscape)" for a known format, "1000 x 500" otherwise.
    static QString displayName(int width, int height);
    QString displayName() const { return displayName(width_, height_); }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// {"width": w, "height": h}. Reading takes any 32-bit integers and refuses a
// fraction, a larger value and a missing member (StoredValueError); what
// uses a resolution bounds it to 1...maximumSide.
void to_json(nlohmann::ordered_json& json, const Resolution& resolution);
void from_json(const nlohmann::ordered_json& json, Resolution& resolution);

} // namespace kestrin

template <>
struct std::hash<kestrin::Resolution> {
    std::size_t operator()(const kestrin::Resolution& r) const noexcept {
        const std::size_t a = std::hash<std::int32_t>{}(r.width());
        return a ^ (std::hash<std::int32_t>{}(r.height()) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
