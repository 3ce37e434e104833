#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrin {

// One service of a type found on the local network, resolved to an address.
struct BrowsedService {
    std::string name;
    std::string type;
    std::string domain;
    std::string address; // numeric
    std::uint16_t port = 0;
};

// Browses the local network for one service type. A service is reported
// once when its first instance resolves and once more when its last one
// (over all interfaces and protocols) goes away. Destroying the browser
// stops it; no event comes after that.
class ServiceBrowser {
public:
    // Called on the browser's own thread; they only report.
    struct Events {
        std::function<void(bool running, const std::string& error)> state; // error empty unless it failed
        std::function<void(const BrowsedService& service)> added;
        std::function<void(const std::string& name)> removed;
    };
    virtual ~ServiceBrowser() = default;
};

using ServiceBrowserFactory = std::function<std::unique_ptr<ServiceBrowser>(const std::string& type, ServiceBrowser::Events)>;

} // namespace kestrin
