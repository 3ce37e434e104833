#include "models/network/osc/OSCAddressVariable.h"

namespace kestrin {

OSCAddressVariable::OSCAddressVariable(std::int64_t id, std::string address) : id_(id), address_(std::move(address)) {
    updateParts();
}

void OSCAddressVariable::setAddress(std::string address) {
    address_ = std::move(address);
    updateParts();
}

void OSCAddressVariable::updateParts() {
    parts_.clear();
    std::size_t start = 0;
    while (start <= address_.size()) {
        const std::size_t slash = address_.find('/', start);
        const std::size_t stop = slash == std::string::npos ? address_.size() : slash;
        if (stop > start) {
            parts_.push_back(address_.substr(start, stop - start));
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
}

} // namespace kestrin
