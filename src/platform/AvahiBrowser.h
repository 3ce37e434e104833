#pragma once

#include "platform/ServiceBrowser.h"

#include <memory>
#include <string>

namespace kestrin {

// Browses through the Avahi daemon with a client and poll thread of its own;
// a daemon that is not there yet (or restarts) is waited for, and browsing
// begins again once it runs.
class AvahiBrowser final : public ServiceBrowser {
public:
    static std::unique_ptr<ServiceBrowser> make(const std::string& type, Events events);
    ~AvahiBrowser() override;

    struct State;

private:
    explicit AvahiBrowser(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace kestrin
