#pragma once

#include <QCheckBox>

namespace kestrin {

// A check box whose mark is drawn in the accent colour, as the switches are,
// and greys as usual while disabled. Main thread.
class AccentCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit AccentCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();
    bool tinting_ = false;
};

} // namespace kestrin
