#pragma once

#include "platform/MediaAccess.h"

#include <functional>

namespace kestrin::test {

// Camera and microphone access granted at once, as an operator who allowed
// both: sources open without a prompt.
class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

} // namespace kestrin::test
