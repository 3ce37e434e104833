#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

// What one advertisement of a service on the local network consists of.
struct ServiceRegistration {
    std::string name;   // at most 63 UTF-8 bytes
    std::string type;   // "_kestrin-osc._tcp"
    std::string domain; // empty: the default domain, "local"
    std::uint16_t port = 0;
    // In record order; each "key=value" at most 255 bytes.
    std::vector<std::pair<std::string, std::string>> txt;
    // Kernel interface index; 0 advertises on every interface.
    unsigned interfaceIndex = 0;
};

// One published service. Publishing starts at construction (or as soon as the
// daemon is there); destroying the publisher withdraws the service.
class ServicePublisher {
public:
    // Called on the publisher's own thread; they only report.
    struct Events {
        std::function<void(const std::string& name)> published; // the name in use
        std::function<void(const std::string& error)> failed;
        std::function<void(const std::string& oldName, const std::string& newName)> renamed; // collision
    };

    virtual ~ServicePublisher() = default;
    // The name the service is known by now (another one after a collision).
    virtual std::string currentName() const = 0;
};

using ServicePublisherFactory =
    std::function<std::unique_ptr<ServicePublisher>(const ServiceRegistration&, ServicePublisher::Events)>;

} // namespace kestrin
