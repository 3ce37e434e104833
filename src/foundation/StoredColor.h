#pragma once

#include <QColor>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace kestrin {

// A colour as stored in documents: extended sRGB components and opacity as
// doubles, kept exactly (QColor's 16-bit channels would round them, and clamp
// colours outside the sRGB gamut).
struct StoredColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 0;

    // For drawing only; never store what comes back from it.
    QColor toQColor() const;
    // The extended sRGB components of a colour; transparent black when it has none.
    static StoredColor fromQColor(const QColor& color);

    friend bool operator==(const StoredColor&, const StoredColor&) = default;
};

// A stored colour that cannot be read: the member is missing or not a number.
class ColorDecodingError : public std::runtime_error {
public:
    ColorDecodingError(std::string key, const std::string& what);
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

void to_json(nlohmann::ordered_json& json, const StoredColor& color);
// Throws ColorDecodingError naming the first missing or non-numeric member.
void from_json(const nlohmann::ordered_json& json, StoredColor& color);

} // namespace kestrin
