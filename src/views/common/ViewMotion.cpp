#include "views/common/ViewMotion.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrin {

namespace {

// Where a damped spring of unit mass stands relative to its rest point, t
// seconds after it was at x0 moving at v0.
double springOffset(double x0, double v0, double t, double response, double damping) {
    const double w = 2 * std::numbers::pi / response;
    if (damping < 1) {
        const double wd = w * std::sqrt(1 - damping * damping);
        return std::exp(-damping * w * t) *
               (x0 * std::cos(wd * t) + (v0 + damping * w * x0) / wd * std::sin(wd * t));
    }
    if (damping == 1) return std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    const double root = std::sqrt(damping * damping - 1);
    const double r1 = -w * (damping - root);
    const double r2 = -w * (damping + root);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    return (x0 - c2) * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

std::optional<MotionCurve>& currentCurve() {
    static std::optional<MotionCurve> curve;
    return curve;
}

std::vector<Motion*>& liveMotions() {
    static std::vector<Motion*> motions;
    return motions;
}

} // namespace

int MotionCurve::durationMs() const {
    double seconds = seconds_;
    if (kind_ == Kind::spring) {
        // Until the swing has died down to a thousandth of where it began.
        const double w = 2 * std::numbers::pi / seconds_;
        const double ln1000 = std::log(1000.0);
        if (damping_ < 1) seconds = ln1000 / (std::max(damping_, 0.05) * w);
        else if (damping_ == 1) seconds = 9.23 / w;
        else seconds = ln1000 / (w * (damping_ - std::sqrt(damping_ * damping_ - 1)));
    }
    return std::max(1, int(std::ceil(seconds * 1000)));
}

double MotionCurve::progress(double seconds) const {
    if (seconds <= 0) return 0;
    switch (kind_) {
    case Kind::linear: return std::min(1.0, seconds / seconds_);
    case Kind::easeInOut: {
        static const QEasingCurve curve(QEasingCurve::InOutQuad);
        return curve.valueForProgress(std::min(1.0, seconds / seconds_));
    }
    case Kind::spring: return 1 - springOffset(1, 0, seconds, seconds_, damping_);
    }
    return 1;
}

WithMotion::WithMotion(std::optional<MotionCurve> curve) : previous_(currentCurve()) { currentCurve() = curve; }

WithMotion::~WithMotion() { currentCurve() = previous_; }

std::optional<MotionCurve> WithMotion::current() { return currentCurve(); }

Motion::Motion(QObject* parent) : QAbstractAnimation(parent) { liveMotions().push_back(this); }

Motion::~Motion() { std::erase(liveMotions(), this); }

void Motion::finishAll() {
    const auto motions = liveMotions();
    for (auto* motion : motions) {
        // One finishing may end or remove another.
        if (std::find(liveMotions().begin(), liveMotions().end(), motion) == liveMotions().end()) continue;
        if (motion->isMoving()) motion->setCurrentTime(motion->duration());
    }
}

int Motion::duration() const { return duration_; }

std::vector<double> Motion::valueAt(double seconds) const {
    std::vector<double> value(target_.size());
    if (!curve_) return target_;
    for (size_t i = 0; i < target_.size(); ++i) {
        if (curve_->kind() == MotionCurve::Kind::spring) {
            value[i] = target_[i] + springOffset(from_[i] - target_[i], velocity_[i], seconds, curve_->seconds(),
                                                 curve_->dampingFraction());
        } else {
            value[i] = from_[i] + (target_[i] - from_[i]) * curve_->progress(seconds);
        }
    }
    return value;
}

void Motion::follow(std::vector<double> target, std::optional<MotionCurve> curve) {
    if (!curve || value_.size() != target.size()) return jump(std::move(target));
    if (target == target_ && (isMoving() || value_ == target_)) return;
    // The speed at this moment, so that a spring sent elsewhere swings on smoothly.
    std::vector<double> velocity(target.size(), 0.0);
    if (isMoving() && curve_) {
        constexpr double dt = 0.001;
        const double t = currentTime() / 1000.0;
        const auto a = valueAt(std::max(0.0, t - dt));
        const auto b = valueAt(std::max(dt, t));
        for (size_t i = 0; i < velocity.size(); ++i) velocity[i] = (b[i] - a[i]) / dt;
    }
    stop();
    from_ = value_;
    velocity_ = std::move(velocity);
    target_ = std::move(target);
    curve_ = curve;
    duration_ = curve->durationMs();
    start();
}

void Motion::jump(std::vector<double> value) {
    stop();
    curve_.reset();
    value_ = value;
    target_ = std::move(value);
    if (step_) step_();
}

void Motion::updateCurrentTime(int ms) {
    if (!curve_) return;
    value_ = ms >= duration_ ? target_ : valueAt(ms / 1000.0);
    if (step_) step_();
}

} // namespace kestrin
