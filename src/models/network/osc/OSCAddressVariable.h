#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrin {

// One user-defined OSC address of a connection, kept with its parts: the
// non-empty pieces between slashes, in order.
struct OSCAddressVariable {
    OSCAddressVariable(std::int64_t id, std::string address);

    // The position in the connection's list; its identity.
    std::int64_t id() const noexcept { return id_; }
    const std::string& address() const noexcept { return address_; }
    const std::vector<std::string>& parts() const noexcept { return parts_; }

    // Stores the address and recomputes the parts.
    void setAddress(std::string address);
    void updateParts();

    friend bool operator==(const OSCAddressVariable&, const OSCAddressVariable&) = default;

private:
    std::int64_t id_;
    std::string address_;
    std::vector<std::string> parts_;
};

} // namespace kestrin

// Hashed by id alone: variables that differ only in their address hash alike.
template <>
struct std::hash<kestrin::OSCAddressVariable> {
    std::size_t operator()(const kestrin::OSCAddressVariable& variable) const noexcept {
        return std::hash<std::int64_t>{}(variable.id());
    }
};
