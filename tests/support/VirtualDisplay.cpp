#include "support/VirtualDisplay.h"


#include <chrono>
#include <vector>

namespace kestrin::test {

VirtualDisplay::VirtualDisplay() {
    // With -displayfd the server picks a free number itself (no race with
    // another test picking the same one) and writes it to the descriptor
    // only when it is ready for clients: that line is the event to wait for.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, true);
    const std::string number = server_->started() ? server_->readLine(std::chrono::seconds(120)) : std::string();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        server_.reset(); // it failed, or never became ready: the child is ended and reaped
        return;
    }
    name_ = ":" + number;
}

std::string VirtualDisplay::windows() const {
    return runProgram({"xwininfo", "-root", "-tree", "-display", name_}).output;
}

bool VirtualDisplay::screenshot(const std::string& file) const {
    return runProgram({"ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-video_size", "1280x800", "-i", name_,
                       "-frames:v", "1", file})
               .exitCode == 0;
}

} // namespace kestrin::test
