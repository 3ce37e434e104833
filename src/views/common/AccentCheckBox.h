#pragma once

#include <QCheckBox>

namespace kestrin {

// A check box whose mark is drawn in the accent colour, as the switches are,
// and greys as usual while disabled. Main thread.
class AccentCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit AccentCheckBox(const QString& text, QWidget* parent = nullptr);

    // Draws the box's mark in the accent colour of its palette as it is now;
    // a box that keeps its tint calls it again on each palette change.
    static void tintMark(QCheckBox& box);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace kestrin
