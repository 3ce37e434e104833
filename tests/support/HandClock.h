#pragma once

// Qt's animation clock by hand, and the standard cubic curves, for tests of
// what a view shows at a moment of its motion. Header only.
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <chrono>
#include <limits>

namespace kestrin::test {

// Qt's animation clock moved by hand, so a picture can be taken at any moment.
// An endless animation keeps it running, so that it never falls back on the
// wall clock between the animations it times.
class HandClock : public QAnimationDriver {
public:
    HandClock() {
        install();
        keepRunning_.setDuration(std::numeric_limits<int>::max());
        keepRunning_.setStartValue(0.0);
        keepRunning_.setEndValue(1.0);
        keepRunning_.start();
        step(std::chrono::milliseconds(1));
    }
    ~HandClock() override {
        keepRunning_.stop();
        uninstall();
    }
    void step(std::chrono::milliseconds by) {
        // It ticks each millisecond, as a display's clock ticks each frame;
        // animations begun meanwhile join it at the next tick.
        for (auto ms = by.count(); ms > 0; --ms) {
            QCoreApplication::processEvents();
            ++now_;
            advance();
        }
    }
    qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
    QVariantAnimation keepRunning_;
};

// Where the standard cubic curve through (x1, y1) and (x2, y2) stands at x.
inline double cubicAt(double x1, double y1, double x2, double y2, double x) {
    const auto at = [](double a, double b, double s) {
        return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double s = (low + high) / 2;
        (at(x1, x2, s) < x ? low : high) = s;
    }
    return at(y1, y2, (low + high) / 2);
}

} // namespace kestrin::test
