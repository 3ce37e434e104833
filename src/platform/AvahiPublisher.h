#pragma once

#include "platform/ServicePublisher.h"

#include <memory>
#include <string>

namespace kestrin {

// Publishes services through the Avahi daemon, with the process's one Avahi
// client on its own poll thread. The client survives a daemon restart (and
// waits for a daemon that is not there yet), publishing every live service
// again once the daemon runs. On a name collision the service takes Avahi's
// alternative name and registers again.
class AvahiPublisher final : public ServicePublisher {
public:
    static std::unique_ptr<ServicePublisher> make(const ServiceRegistration& registration, Events events);
    // Whether the daemon answers now. When it does not, services are kept and
    // published as soon as it appears; the application goes on without them.
    static bool isAvailable();

    ~AvahiPublisher() override;
    std::string currentName() const override;

    struct Entry;

private:
    explicit AvahiPublisher(std::unique_ptr<Entry> entry);
    std::unique_ptr<Entry> entry_;
};

} // namespace kestrin
