#pragma once

// What another program on the network sees of our advertisements: avahi-browse
// against the avahi-daemon that scripts/test-services runs in the test namespace.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kestrin::test {

// A child program. Started with posix_spawn rather than QProcess: the thread
// sanitizer's fork handling aborts on QProcess's clone in a threaded process.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, bool captureOutput = false);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }
    // Its whole standard output, once it ends (or the time is up).
    std::string output(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

struct Browsed {
    std::string interface;
    std::string name;
    std::uint16_t port = 0;
    std::map<std::string, std::string> txt;
};

// avahi-browse writes names as DNS labels: "\." and "\DDD" (decimal bytes).
std::string unescapeLabel(const std::string& text);
// Every resolved service of the type, as avahi-browse -rpt lists it.
std::vector<Browsed> browse(const std::string& type);

} // namespace kestrin::test
