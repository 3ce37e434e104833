#include "support/VirtualDisplay.h"

#include "support/Fixtures.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace kestrin::test {

VirtualDisplay::VirtualDisplay(int firstNumber) {
    namespace fs = std::filesystem;
    for (int number = firstNumber; number < firstNumber + 200 && !server_; ++number) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        name_ = ":" + std::to_string(number);
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", name_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!spinUntil([&] { return runProgram({"xwininfo", "-root", "-display", name_}).exitCode == 0; },
                       std::chrono::seconds(10))) {
            server_.reset(); // taken meanwhile, or it failed: try the next (the child is ended and reaped)
        }
    }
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
