#pragma once

#include <array>
#include <string_view>

namespace kestrin {

// The name a thread shows in a profile, in top and in /proc/self/task/*/comm:
// the last part of its queue's label ("app.kestrinhq.Kestrin.videoCapture"
// shows as "videoCapture"), cut to the 15 bytes the kernel keeps.
class ThreadName {
public:
    static constexpr std::size_t limit = 15;
    explicit ThreadName(std::string_view label) noexcept;
    const char* c_str() const noexcept { return text_.data(); }
    std::string_view view() const noexcept { return text_.data(); }

    // Names the calling thread.
    void apply() const noexcept;

    friend bool operator==(const ThreadName&, const ThreadName&) = default;

private:
    std::array<char, limit + 1> text_{};
};

// Names the calling thread after a label.
void nameCurrentThread(std::string_view label) noexcept;

} // namespace kestrin
