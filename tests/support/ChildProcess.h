#pragma once

#include <filesystem>

#include <chrono>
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
    // The next line of its standard output, without the line feed; empty when
    // none came in time or the output ended.
    std::string readLine(std::chrono::milliseconds timeout);
    // Waits for it to end; its exit status, or -1 when it did not start or end normally.
    int wait();
    pid_t pid() const { return pid_; }
    // Waits for it to end; the raw status of waitpid (to tell a signal), -1 when it did not start.
    int waitStatus();

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

struct ProgramResult {
    int exitCode = -1; // -1 when it could not be started or did not end normally
    std::string output;
};

// Everything the program logged so far into the log files of the support
// folder ("Support/Logs"); empty when there are none.
std::string loggedUnder(const std::filesystem::path& supportRoot);

// Whether the child has ended within the time, looked at without reaping it:
// one still running is left to the child's own end, which kills it.
bool endsWithin(Child& child, std::chrono::milliseconds limit);

// Runs a program to its end and returns its exit code and standard output.
ProgramResult runProgram(const std::vector<std::string>& args,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace kestrin::test
