#pragma once

#include <QAbstractAnimation>

#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

// How a shown value travels to a new one: linearly or eased in and out over
// a fixed time, or as a spring given by its response (the period of the
// undamped swing, seconds) and damping fraction (1 swings back no more).
class MotionCurve {
public:
    enum class Kind { linear, easeInOut, spring };

    static MotionCurve linear(double seconds) { return {Kind::linear, seconds, 1}; }
    static MotionCurve easeInOut(double seconds) { return {Kind::easeInOut, seconds, 1}; }
    static MotionCurve spring(double response, double dampingFraction) {
        return {Kind::spring, response, dampingFraction};
    }
    // What a change eases with when nothing more is asked for.
    static MotionCurve standard() { return easeInOut(0.35); }

    Kind kind() const { return kind_; }
    // The duration, or a spring's response.
    double seconds() const { return seconds_; }
    double dampingFraction() const { return damping_; }
    // How long until the motion rests on its end, in milliseconds.
    int durationMs() const;
    // Where a step from 0 to 1 stands after the time, starting at rest; a
    // spring may pass 1 on the way.
    double progress(double seconds) const;

    friend bool operator==(const MotionCurve&, const MotionCurve&) = default;

private:
    MotionCurve(Kind kind, double seconds, double damping) : kind_(kind), seconds_(seconds), damping_(damping) {}
    Kind kind_;
    double seconds_;
    double damping_;
};

// The motion changes made now are shown with, for as long as the scope
// lasts: a view that follows a model reads it when the model reports the
// change, so the model changes at once and only the view eases. Outside
// every scope, and inside one made with none, views jump. Main thread.
class WithMotion {
public:
    explicit WithMotion(std::optional<MotionCurve> curve);
    ~WithMotion();
    WithMotion(const WithMotion&) = delete;
    WithMotion& operator=(const WithMotion&) = delete;

    static std::optional<MotionCurve> current();

private:
    std::optional<MotionCurve> previous_;
};

// A few numbers shown on screen, travelling towards the values they follow.
// A new target on the way starts from where the numbers are shown; a spring
// keeps their speed. It runs on Qt's animation clock, so setting
// currentTime() shows any moment of it; at its end the numbers rest exactly
// on the target. Main thread.
class Motion : public QAbstractAnimation {
    Q_OBJECT
public:
    explicit Motion(QObject* parent = nullptr);
    ~Motion() override;

    // Called after every change of the shown numbers.
    void onStep(std::function<void()> step) { step_ = std::move(step); }
    // Towards the target along the curve; at once without a curve, and for
    // the first value ever shown.
    void follow(std::vector<double> target, std::optional<MotionCurve> curve);
    // Shown at once; a motion under way stops.
    void jump(std::vector<double> value);
    const std::vector<double>& value() const { return value_; }
    const std::vector<double>& target() const { return target_; }
    bool isMoving() const { return state() != Stopped; }

    int duration() const override;

    // Every motion under way to its end now, as for a picture taken at once.
    static void finishAll();

protected:
    void updateCurrentTime(int ms) override;

private:
    std::vector<double> valueAt(double seconds) const;

    std::function<void()> step_;
    std::vector<double> value_;
    std::vector<double> target_;
    // The motion under way: where and how fast it began, and its curve.
    std::vector<double> from_;
    std::vector<double> velocity_;
    std::optional<MotionCurve> curve_;
    int duration_ = 0;
};

} // namespace kestrin
