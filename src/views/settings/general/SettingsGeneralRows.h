#pragma once

#include <QSpinBox>
#include <QWidget>

class QLabel;

namespace kestrin::settingsgeneral {

// A titled row with a caption under it, secondary when valid and red when
// not: the general page's rows until it moves onto the form kit. Main thread.
class TitledRow : public QWidget {
    Q_OBJECT
public:
    TitledRow(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* captionLabel() const { return caption_; }
    // Empty hides the caption.
    void setCaption(const QString& caption);
    void setValid(bool valid);
    bool isValid() const { return valid_; }

private:
    void paintCaption();
    QLabel* title_;
    QLabel* caption_;
    bool valid_ = true;
};

// A whole-number stepper over a range that pads what it shows with zeros to
// a minimum number of digits. Loaded without notifying, so a stored value is
// never written back by being shown; it writes only what the operator steps
// or types (on Return or leaving the field).
class PaddedStepper : public QSpinBox {
    Q_OBJECT
public:
    PaddedStepper(int minimum, int maximum, QWidget* parent = nullptr);

    void setMinimumDigits(int digits);
    QLineEdit* editor() const { return lineEdit(); }
    // Shows the value without emitting a change.
    void load(int value);

protected:
    QString textFromValue(int value) const override;

private:
    int digits_ = 1;
};

} // namespace kestrin::settingsgeneral
