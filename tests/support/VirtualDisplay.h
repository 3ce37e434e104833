#pragma once

#include "support/ChildProcess.h"

#include <memory>
#include <string>

namespace kestrin::test {

// A private X server (Xvfb, 1280 x 800) for a start that must show a window.
// The server takes a display number nobody on this machine holds and tells
// it once it accepts clients, however long a loaded machine makes it take.
class VirtualDisplay {
public:
    VirtualDisplay();
    bool ready() const { return server_ != nullptr; }
    const std::string& name() const { return name_; }
    // Every window's line of the tree, titles included.
    std::string windows() const;
    // The whole screen as an image file.
    bool screenshot(const std::string& file) const;

private:
    std::string name_;
    std::unique_ptr<Child> server_;
};

} // namespace kestrin::test
