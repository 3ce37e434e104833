#include "models/network/midi/MSCDeviceID.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/LocalizedStrings.h"

#include <fmt/format.h>

namespace kestrin {

namespace {
// The standard's group ids start above this device number.
constexpr int lastPlainDevice = 111;

QString group(const char* key, int n) {
    return Texts::build(key, std::int64_t(n), std::int64_t(n - lastPlainDevice)).resolved();
}
} // namespace

std::optional<MSCDeviceID> MSCDeviceID::fromRaw(int raw) {
    if ((raw >= 0 && raw <= allCallRaw) || raw == allRaw) return MSCDeviceID{static_cast<std::uint8_t>(raw)};
    return std::nullopt;
}

const std::vector<MSCDeviceID>& MSCDeviceID::allCases() {
    static const std::vector<MSCDeviceID> cases = [] {
        std::vector<MSCDeviceID> list{all()};
        for (int n = 0; n < allCallRaw; ++n) list.push_back(device(static_cast<std::uint8_t>(n)));
        return list;
    }();
    return cases;
}

QString MSCDeviceID::label() const {
    if (isAll()) return localized("COMMON_MSC_NO_FILTER");
    if (isAllCall()) return localized("COMMON_MSC_DEVICE_ID_ALL_LABEL");
    if (raw <= lastPlainDevice) return QString::number(raw);
    return group("COMMON_MSC_DEVICE_ID_GROUP_LABEL", raw);
}

QString MSCDeviceID::displayText(bool hex) const {
    if (isAll()) return localized("COMMON_MSC_DEVICE_ID_NONE");
    if (hex) return QString::fromStdString(fmt::format("0x{:02X}", raw));
    if (isAllCall()) return localized("COMMON_MSC_DEVICE_ID_TEXT_ALL");
    if (raw <= lastPlainDevice) return QString::number(raw);
    return group("COMMON_MSC_DEVICE_ID_TEXT_GROUP", raw);
}

} // namespace kestrin
