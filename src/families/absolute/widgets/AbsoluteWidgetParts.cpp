#include "families/absolute/widgets/AbsoluteWidgetParts.h"

#include "foundation/StoredJson.h"

#include <algorithm>
#include <charconv>

namespace kestrin {

const WidgetComponentFamily& absoluteCueCustomComponents() {
    static const auto family = WidgetComponentFamily::numbered(
        "AbsoluteCueCustomComponent", "WIDGET_ABSOLUTE", {"CUE_TITLE", "Q_TITLE"},
        {"CURRENT_CUE_NUMBER", "CURRENT_CUE_LABEL", "PLAYBACK_STATES", "PENDING_CUE_NUMBER", "PENDING_CUE_LABEL"});
    return family;
}

std::vector<std::int64_t> parsePlaybacksText(const QString& text) {
    std::vector<std::int64_t> out;
    const std::string bytes = text.toStdString();
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        std::int64_t value = 0;
        const auto [stop, error] = std::from_chars(bytes.data() + i, bytes.data() + end, value);
        (void)stop;
        if (error == std::errc() && std::find(out.begin(), out.end(), value) == out.end()) out.push_back(value);
        i = end;
    }
    return out;
}

QString playbacksText(const std::vector<std::int64_t>& playbacks) {
    QStringList parts;
    for (const auto n : playbacks) parts << QString::number(n);
    return parts.join(u',');
}

std::vector<std::int64_t> decodePlaybacks(const nlohmann::ordered_json& object) {
    std::vector<std::int64_t> out;
    for (const auto& value : stored::toArray(stored::require(object, "playbacks"), "playbacks")) {
        const auto n = stored::toInteger(value, "playbacks", INT64_MIN, INT64_MAX);
        if (std::find(out.begin(), out.end(), n) != out.end())
            throw StoredValueError("The value of \"playbacks\" holds a number twice.");
        out.push_back(n);
    }
    return out;
}

AbsolutePlaybacks AbsolutePlaybacks::decode(const nlohmann::ordered_json& object) {
    auto numbers = decodePlaybacks(object);
    QString text = playbacksText(numbers);
    return {std::move(numbers), std::move(text)};
}

} // namespace kestrin
