#include "families/customosc/model/CustomOSCAddressMatching.h"

namespace kestrin::CustomOSCAddressMatching {

bool matches(std::string_view variableAddress, std::string_view messageAddress) {
    if (!messageAddress.starts_with(variableAddress)) return false;
    if (messageAddress.size() == variableAddress.size()) return true;
    if (variableAddress.ends_with('/')) return true;
    return messageAddress[variableAddress.size()] == '/';
}

std::vector<std::string> addressParts(std::string_view address) {
    if (address.starts_with('/')) address.remove_prefix(1);
    std::vector<std::string> parts;
    for (;;) {
        const auto slash = address.find('/');
        parts.emplace_back(address.substr(0, slash));
        if (slash == std::string_view::npos) break;
        address.remove_prefix(slash + 1);
    }
    return parts;
}

std::optional<OSCVariableValues> match(const OSCAddressVariable& variable, const OSCMessage& message) {
    if (!matches(variable.address(), message.address)) return std::nullopt;
    OSCVariableValues values{message.arguments, {}};
    auto parts = addressParts(message.address);
    const auto own = variable.parts().size();
    if (parts.size() > own)
        values.extraParts.assign(std::make_move_iterator(parts.begin() + static_cast<std::ptrdiff_t>(own)),
                                 std::make_move_iterator(parts.end()));
    return values;
}

} // namespace kestrin::CustomOSCAddressMatching
