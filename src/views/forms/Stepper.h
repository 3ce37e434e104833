#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>

class QToolButton;

namespace kestrin {

// A stepper: an upper and a lower half that each report a click; the owner
// decides what a step is and disables a half at its bound. It holds no value,
// so showing one never reports a change. Main thread.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);
    void setCanIncrement(bool can);
    void setCanDecrement(bool can);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

Q_SIGNALS:
    void incremented();
    void decremented();

private:
    QToolButton* up_;
    QToolButton* down_;
};

// value + step kept inside [minimum, maximum], without overflow.
std::int64_t steppedValue(std::int64_t value, std::int64_t step, std::int64_t minimum, std::int64_t maximum);

// An on/off switch drawn as a track and a knob, tinted with the accent
// colour while on.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrin
