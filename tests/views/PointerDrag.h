#pragma once

// A person's drag under an X server: the pointer, moved through the server's
// test extension by xdotool, presses, travels in a few steps paced as a hand
// moves, and releases, while this thread keeps the event loop running.
#include "support/ChildProcess.h"
#include "support/Fixtures.h"

#include <QPoint>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::test {

inline bool canDragPointer() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

// From `from` to `to` (screen points); waits for `done` while the gesture
// runs. False when xdotool failed.
inline bool pointerDrag(QPoint from, QPoint to, const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto at = [](const QPoint& p) {
        return std::vector<std::string>{"mousemove", std::to_string(p.x()), std::to_string(p.y())};
    };
    std::vector<std::string> gesture{"xdotool"};
    const auto add = [&](std::vector<std::string> part) { gesture.insert(gesture.end(), part.begin(), part.end()); };
    add(at(from));
    add({"mousedown", "1"});
    for (int step = 1; step <= 8; ++step) {
        add({"sleep", "0.05"});
        add(at(from + (to - from) * step / 8));
    }
    add({"sleep", "0.2", "mouseup", "1"});
    std::atomic<int> exitCode{-1};
    std::atomic<bool> ended{false};
    std::thread hand([&] {
        exitCode = runProgram(gesture, 20s).exitCode;
        ended = true;
    });
    spinUntil(done, 15s);
    spinUntil([&] { return ended.load(); }, 20s);
    hand.join();
    return exitCode.load() == 0;
}

} // namespace kestrin::test
